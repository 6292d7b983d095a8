#pragma once
// Calls from the board, the tracing, the clues, the tutorial and the catalogue into classes that
// are still being built elsewhere: the player record and its operations, the local settings,
// analytics, adverts, server time, the cloud records, the map and the fortune area, and the
// dialogs of later parts. Each gives the short behaviour the board needs where it is short, and
// otherwise logs that it is not built yet. Each goes once its class lands.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/step.h"
#include "puzzle/level_top_user.h"

namespace engine {
class SceneObject;
}

namespace lex::board_pending {

// --- the player record's operations (on CommonData::dbUser, saved nowhere yet)
bool AddCoins(float coins, bool withAnimation, bool saveOnline);
void NextLevel();
void NextDailyLevel();
void NextVIPLevel();

// --- the local settings the board reads and writes
struct BoardSettings {
  bool isCancelVibrate = false;
  int QuestionWrongTimes = 0;
  double RegularTimeOfWrongAns = 0;
  double VIPTimeOfWrongAns = 0;
  bool dontShowNotifications = false;
};
BoardSettings& Settings();

// --- economy operations
float GetCluePrice();
bool BuyProduct(float price, bool saveOnline);

// --- the protected preferences store as JSON objects
std::optional<std::string> GetObject(const std::string& key);
void SaveObject(const std::string& key, const std::string& json);

// --- dialogs of later parts
void OpenCustomDialog();
void OpenRateDialog();
void OpenLevelLeaderboard(int level);

// --- the level leaderboards and the brain record
engine::Task<std::optional<std::vector<LevelTopUser>>> GetLevelLeaderboard(int level, int count);
// What GetLevelLeaderboard answers until the cloud records land.
std::optional<std::vector<LevelTopUser>>& LeaderboardAnswer();
// The completion time of the last entry of a level's cached board, if any.
std::optional<float> GetLastUserLevelTime(int levelIndex);
// Adds a finished level's brain points to the player's brain record.
void CreditBrainPoints(float possible[3], float earned[3]);

// --- haptics, analytics, adverts
void Haptic(const char* pattern);
void LogEvent(const std::string& name, const std::string& detail = "");
void ShowBanner();
bool IsBannerShown();
void ShowInterstitial(float delay);
void ShowRewardedAd(std::function<void()> reward);

// --- server time, remote values, cloud records
engine::Task<double> GetServerTime();
bool IsRemoteConfigFetched();
std::string GetRemoteConfigVal(const std::string& key);
bool IsDebugMode();
void SaveLevelTimeRemotly(int level, float time, bool usedClues);
void ScheduleNotification(const std::string& title, const std::string& text, const std::string& category,
                          double delayMinutes);

// --- the map and the fortune area
void UpdateMapLevel();
void MoveCameraToVIPIsland(std::function<void()> arrived);
void SetVIPData();
void TriggerVIPIsland(const std::string& trigger);
// The first and last level index of the player's island; nothing off the islands.
std::optional<std::pair<int, int>> CurrentIslandLevels();
bool IsPiggyBroke();
void ChangeFortuneSpin(int spins);

// Logs that a call is not built yet.
void NotBuiltYet(const std::string& what);

// Every call above that is not built, in order, for tests to read.
std::vector<std::string>& Calls();

}  // namespace lex::board_pending
