#include "player/settings_prefs.h"

#include "player/json_form_impl.h"
#include "player/settings_db.h"
#include "platform/notifications.h"
#include "platform/sound_player.h"
#include "ui/hud_controller.h"

namespace lex {

namespace {
void CancelPendingNotifications() {
  platform::NotificationScheduler& scheduler = platform::Notifications::Get();
  if (scheduler.IsInitialized()) scheduler.CancelAll();
}

void ShowSpinCount(std::int32_t spins) {
  if (HUDController::instance) HUDController::instance->SetFortuneSpins(spins);
}
}  // namespace

void SettingsPrefs::SetIsMuted(bool value) {
  isMuted_ = value;
  platform::Sound::Get().SetMuted(value);
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetIsCancelVibrate(bool value) {
  isCancelVibrate_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetWasOffline(bool value) {
  wasOffline_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetSeenUpgradeItemTutorial(bool value) {
  seenUpgradeItemTutorial_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetHadReceivedHelp(bool value) {
  hadReceivedHelp_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetDontShowNotifications(bool value) {
  dontShowNotifications_ = value;
  if (value) CancelPendingNotifications();
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetRegularTimeOfWrongAns(double value) {
  regularTimeOfWrongAns_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetVIPTimeOfWrongAns(double value) {
  vipTimeOfWrongAns_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetSeenPromotionTimes(std::int32_t value) {
  seenPromotionTimes_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetQuestionWrongTimes(std::int32_t value) {
  questionWrongTimes_ = value;
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetUserBrainData(std::optional<BrainData> value) {
  userBrainData_ = std::move(value);
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetUserFortuneData(const UserFortuneData& value) {
  userFortuneData_ = value;
  ShowSpinCount(value.FortuneSpins());
  SettingsDB::SaveSettings();
}

void SettingsPrefs::SetPromotionSeenTime(std::map<std::string, double> value) {
  promotionSeenTime_ = std::move(value);
  SettingsDB::SaveSettings();
}

void SettingsPrefs::ApplyLoadedValues() const {
  platform::Sound::Get().SetMuted(isMuted_);
  if (dontShowNotifications_) CancelPendingNotifications();
  ShowSpinCount(userFortuneData_.FortuneSpins());
}

}  // namespace lex

LEX_JSON_FORM(lex::SettingsPrefs);
