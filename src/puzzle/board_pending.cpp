#include "puzzle/board_pending.h"

#include "app/game_behaviour.h"
#include "platform/notifications.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "player/prices.h"
#include "puzzle/player_progress.h"

namespace lex::board_pending {

namespace {

void NotBuilt(const std::string& what) {
  Calls().push_back(what);
  GameBehaviour::Debugy(what + " is not built yet");
}

}  // namespace

void NotBuiltYet(const std::string& what) { NotBuilt(what); }

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// --- the player record

bool AddCoins(float coins, bool withAnimation, bool) {
  DBUser* user = CommonData::dbUser.get();
  if (!user || !(user->Coins() + coins >= 0)) return false;
  user->SetCoins(user->Coins() + coins);
  NotBuilt("PlayerAPI.SaveUser");
  if (coins > 0 && withAnimation) NotBuilt("HUDController.AddCoinAnim");
  return true;
}

void NextLevel() {
  if (DBUser* user = CommonData::dbUser.get()) user->SetCurrentLevel(user->CurrentLevel() + 1);
}

void NextDailyLevel() {
  if (DBUser* user = CommonData::dbUser.get()) user->SetDailyLevelNum(user->DailyLevelNum() + 1);
}

void NextVIPLevel() {
  if (DBUser* user = CommonData::dbUser.get()) user->SetVIPLevelNum(user->VIPLevelNum() + 1);
}

BoardSettings& Settings() {
  static BoardSettings settings;
  return settings;
}

float GetCluePrice() { return RecordIsVIP() ? Prices::CLUE_PRICE / 2 : Prices::CLUE_PRICE; }

bool BuyProduct(float price, bool saveOnline) {
  if (AddCoins(-price, false, saveOnline)) return true;
  NotBuilt("Prices.BuyProduct free-coins offer");
  return false;
}

std::optional<std::string> GetObject(const std::string& key) { return platform::Prefs::Get().Get(key); }

void SaveObject(const std::string& key, const std::string& json) { platform::Prefs::Get().Write(key, json); }

// --- dialogs of later parts

void OpenCustomDialog() { NotBuilt("DialogController.OpenCustomDialog"); }
void OpenRateDialog() { NotBuilt("DialogController.OpenRateDialog"); }
void OpenLevelLeaderboard(int level) { NotBuilt("LeaderboardController level " + std::to_string(level)); }

std::optional<std::vector<LevelTopUser>>& LeaderboardAnswer() {
  static std::optional<std::vector<LevelTopUser>> answer;
  return answer;
}
engine::Task<std::optional<std::vector<LevelTopUser>>> GetLevelLeaderboard(int level, int) {
  NotBuilt("LevelAPI.GetLeaderboard " + std::to_string(level));
  return engine::Task<std::optional<std::vector<LevelTopUser>>>::FromResult(LeaderboardAnswer());
}
std::optional<float> GetLastUserLevelTime(int) { return std::nullopt; }
void CreditBrainPoints(float[3], float earned[3]) {
  NotBuilt("BrainData " + std::to_string(static_cast<int>(earned[0] + earned[1] + earned[2])));
}

// --- haptics, analytics, adverts

void Haptic(const char*) { platform::Vibration::Get().Vibrate(); }

void LogEvent(const std::string& name, const std::string& detail) {
  NotBuilt("EventController." + name + (detail.empty() ? "" : " " + detail));
}

void ShowBanner() { NotBuilt("AdsController.ShowBanner"); }
bool IsBannerShown() { return false; }
void ShowInterstitial(float) { NotBuilt("AdsController.ShowInterstitial"); }
void ShowRewardedAd(std::function<void()>) { NotBuilt("AdsController.ShowRewardedAd"); }

// --- server time, remote values, cloud records

engine::Task<double> GetServerTime() {
  NotBuilt("TimeHandler.GetTimeIE");
  return engine::Task<double>::FromResult(0.0);
}
bool IsRemoteConfigFetched() { return true; }
std::string GetRemoteConfigVal(const std::string& key) {
  return platform::Settings::Current().String("remote." + key);
}
bool IsDebugMode() { return platform::Settings::Current().Bool("debug"); }
void SaveLevelTimeRemotly(int level, float, bool usedClues) {
  if (!usedClues) NotBuilt("LevelAPI.SaveLevelTimeRemotly " + std::to_string(level));
}
void ScheduleNotification(const std::string& title, const std::string& text, const std::string& category,
                          double delayMinutes) {
  platform::Notifications::Get().ScheduleAfter({title, text, category, ""}, delayMinutes * 60,
                                               platform::NotificationRepeat::None);
}

// --- the map and the fortune area

void UpdateMapLevel() { NotBuilt("PathCreator.UpdateMapLevel"); }
void MoveCameraToVIPIsland(std::function<void()> arrived) {
  NotBuilt("PathCreator.MoveCameraToVIPIsland");
  if (arrived) arrived();
}
void SetVIPData() { NotBuilt("PathCreator.SetVIPData"); }
void TriggerVIPIsland(const std::string& trigger) { NotBuilt("PathCreator.GetVIPIsland " + trigger); }
std::optional<std::pair<int, int>> CurrentIslandLevels() {
  NotBuilt("PathCreator.GetCurrUserIsland");
  return std::nullopt;
}
bool IsPiggyBroke() { return false; }
void ChangeFortuneSpin(int spins) { NotBuilt("ChangeFortuneSpin " + std::to_string(spins)); }

}  // namespace lex::board_pending
