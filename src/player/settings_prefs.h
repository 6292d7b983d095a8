// SettingsPrefs: the device-only state of the player (sound and vibration switches, the
// notification choice, waiting-gate times, counters, brain points, the fortune record and the
// seen times of server dialogs, the comfort choices), stored as one record under "Settings".
// Every setter saves the whole current settings record; some have a further effect, named at
// the setter.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/event.h"
#include "player/brain_data.h"
#include "player/comfort_settings.h"
#include "player/user_fortune_data.h"

namespace lex {

class SettingsPrefs {
 public:
  static constexpr const char* kRecordName = "SettingsPrefs";
  SettingsPrefs() = default;

  bool IsMuted() const { return isMuted_; }
  void SetIsMuted(bool value);  // also mutes or unmutes the sound player
  bool IsCancelVibrate() const { return isCancelVibrate_; }
  void SetIsCancelVibrate(bool value);
  bool WasOffline() const { return wasOffline_; }
  void SetWasOffline(bool value);
  bool SeenUpgradeItemTutorial() const { return seenUpgradeItemTutorial_; }
  void SetSeenUpgradeItemTutorial(bool value);
  bool HadReceivedHelp() const { return hadReceivedHelp_; }
  void SetHadReceivedHelp(bool value);
  bool DontShowNotifications() const { return dontShowNotifications_; }
  void SetDontShowNotifications(bool value);  // true also cancels every pending notification
  double RegularTimeOfWrongAns() const { return regularTimeOfWrongAns_; }
  void SetRegularTimeOfWrongAns(double value);
  double VIPTimeOfWrongAns() const { return vipTimeOfWrongAns_; }
  void SetVIPTimeOfWrongAns(double value);
  std::int32_t SeenPromotionTimes() const { return seenPromotionTimes_; }
  void SetSeenPromotionTimes(std::int32_t value);
  std::int32_t QuestionWrongTimes() const { return questionWrongTimes_; }
  void SetQuestionWrongTimes(std::int32_t value);
  // Empty until the first finished level creates it.
  const std::optional<BrainData>& GetUserBrainData() const { return userBrainData_; }
  void SetUserBrainData(std::optional<BrainData> value);
  // Changes made through the reference are kept once the settings are saved.
  UserFortuneData& GetUserFortuneData() { return userFortuneData_; }
  const UserFortuneData& GetUserFortuneData() const { return userFortuneData_; }
  // Also shows the spin count. False when the settings could not be saved (the value is kept
  // in memory all the same).
  bool SetUserFortuneData(const UserFortuneData& value);
  // Server dialog title -> server time (ms) it was last shown.
  std::map<std::string, double>& GetPromotionSeenTime() { return promotionSeenTime_; }
  const std::map<std::string, double>& GetPromotionSeenTime() const { return promotionSeenTime_; }
  void SetPromotionSeenTime(std::map<std::string, double> value);

  const ComfortSettings& GetComfort() const { return comfort_; }
  // Also puts the comfort options in force at once (over the presets, Comfort::Apply).
  void SetComfort(ComfortSettings value);
  // The comfort options in force now: the player's choices over the presets.
  void ApplyComfort() const;

  // The further effects of the setters, for a record just read from the device: the sound
  // player follows the mute switch, notifications switched off are cancelled again, the spin
  // count is shown, and the comfort options (unknown values dropped) are put in force.
  void ApplyLoadedValues();
  // The spin count to show, whenever the fortune record is set or loaded.
  static inline engine::Event<std::int32_t> spinCountChanged;

  static SettingsPrefs ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("IsMuted", self.isMuted_);
    v.Field("IsCancelVibrate", self.isCancelVibrate_);
    v.Field("WasOffline", self.wasOffline_);
    v.Field("SeenUpgradeItemTutorial", self.seenUpgradeItemTutorial_);
    v.Field("HadReceivedHelp", self.hadReceivedHelp_);
    v.Field("DontShowNotifications", self.dontShowNotifications_);
    v.Field("RegularTimeOfWrongAns", self.regularTimeOfWrongAns_);
    v.Field("VIPTimeOfWrongAns", self.vipTimeOfWrongAns_);
    v.Field("SeenPromotionTimes", self.seenPromotionTimes_);
    v.Field("QuestionWrongTimes", self.questionWrongTimes_);
    v.Field("UserBrainData", self.userBrainData_);
    // A damaged fortune record costs only itself: it is read as a new one.
    v.RecordOrNew("UserFortuneData", self.userFortuneData_, &UserFortuneData::IsSound);
    v.Field("PromotionSeenTime", self.promotionSeenTime_);
    v.RecordOrNew("Comfort", self.comfort_, &ComfortSettings::IsSound);
  }

 private:
  bool isMuted_ = false;
  bool isCancelVibrate_ = false;
  bool wasOffline_ = false;
  bool seenUpgradeItemTutorial_ = false;
  bool hadReceivedHelp_ = false;
  bool dontShowNotifications_ = false;
  double regularTimeOfWrongAns_ = 0;
  double vipTimeOfWrongAns_ = 0;
  std::int32_t seenPromotionTimes_ = 0;
  std::int32_t questionWrongTimes_ = 0;
  std::optional<BrainData> userBrainData_;
  // Created with the record (0 spins, an intact piggy bank, an empty map), so the first save
  // already stores them.
  UserFortuneData userFortuneData_{0, false, 0};
  std::map<std::string, double> promotionSeenTime_;
  ComfortSettings comfort_;
};

}  // namespace lex
