/*
 * Changes the player's device settings and keeps their outside effects in step with them. Setters
 * go through Store, which writes the field and has SettingsDB save CommonData::settingsPrefs, not
 * this object, so a change reaches the device only when made on the current record. Reading a
 * record fills the fields without the setters, so ApplyLoadedValues must follow to bring the
 * effects back.
 */
#include "player/settings_prefs.h"

#include "platform/notifications.h"
#include "platform/sound_player.h"
#include "backend/json_form_impl.h"
#include "player/settings_db.h"

namespace lex {

namespace {
void CancelPendingNotifications() {
  platform::NotificationScheduler& scheduler = platform::Notifications::Get();
  // A scheduler that is not initialized is left alone, so such an early call cancels nothing.
  if (scheduler.IsInitialized()) scheduler.CancelAll();
}

void ShowSpinCount(std::int32_t spins) { SettingsPrefs::spinCountChanged.Invoke(spins); }

// Every setter stores its value and saves the whole current settings record.
template <class T>
bool Store(T& field, T value) {
  field = std::move(value);
  return SettingsDB::SaveSettings();
}

}  // namespace

void SettingsPrefs::SetIsMuted(bool value) {
  platform::Sound::Get().SetMuted(value);
  Store(isMuted_, value);
}

void SettingsPrefs::SetIsCancelVibrate(bool value) { Store(isCancelVibrate_, value); }

void SettingsPrefs::SetWasOffline(bool value) { Store(wasOffline_, value); }

void SettingsPrefs::SetSeenUpgradeItemTutorial(bool value) { Store(seenUpgradeItemTutorial_, value); }

void SettingsPrefs::SetHadReceivedHelp(bool value) { Store(hadReceivedHelp_, value); }

void SettingsPrefs::SetDontShowNotifications(bool value) {
  if (value) CancelPendingNotifications();
  Store(dontShowNotifications_, value);
}

void SettingsPrefs::SetRegularTimeOfWrongAns(double value) { Store(regularTimeOfWrongAns_, value); }

void SettingsPrefs::SetVIPTimeOfWrongAns(double value) { Store(vipTimeOfWrongAns_, value); }

void SettingsPrefs::SetSeenPromotionTimes(std::int32_t value) { Store(seenPromotionTimes_, value); }

void SettingsPrefs::SetQuestionWrongTimes(std::int32_t value) { Store(questionWrongTimes_, value); }

void SettingsPrefs::SetUserBrainData(std::optional<BrainData> value) { Store(userBrainData_, std::move(value)); }

bool SettingsPrefs::SetUserFortuneData(const UserFortuneData& value) {
  // Listeners hear the count before the record is stored, so they must use the event's value and
  // not read it back from the settings.
  ShowSpinCount(value.FortuneSpins());
  return Store(userFortuneData_, value);
}

void SettingsPrefs::SetPromotionSeenTime(std::map<std::string, double> value) {
  Store(promotionSeenTime_, std::move(value));
}

void SettingsPrefs::SetComfort(ComfortSettings value) {
  // ApplyComfort reads comfort_, so the new choices must be stored first.
  Store(comfort_, std::move(value));
  ApplyComfort();
}

void SettingsPrefs::ApplyComfort() const { Comfort::Apply(comfort_.InForce(ComfortSettings::Presets())); }

void SettingsPrefs::ApplyLoadedValues() {
  platform::Sound::Get().SetMuted(isMuted_);
  if (dontShowNotifications_) CancelPendingNotifications();
  ShowSpinCount(userFortuneData_.FortuneSpins());
  // Unknown values must be dropped before ApplyComfort puts the choices in force. Nothing is saved
  // here, so the stored record changes only at the next save.
  comfort_.DropUnknownValues();
  ApplyComfort();
}

}  // namespace lex

LEX_JSON_FORM(lex::SettingsPrefs);
