#pragma once
// Calls from the board, the tracing, the clues, the tutorial and the catalogue into classes that
// are still being built elsewhere: the player record and its operations, the local settings,
// the dialogs, the UI animations, texts, analytics, adverts, server time, the cloud records and
// the map. Each gives the short behaviour the board needs where it is short, and otherwise logs
// that it is not built yet. Each goes once its class lands.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/step.h"

namespace engine {
class SceneObject;
class Graphic;
class Text;
}  // namespace engine

namespace lex::board_pending {

// --- the player record (the fields the board reads) and its operations
struct PlayerProgress {
  bool exists = false;
  int currentLevel = 0;
  int dailyLevelNum = 0;
  int vipLevelNum = 0;
  bool isVIP = false;
  float coins = 0;
};
PlayerProgress& Player();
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

// --- texts
std::string Localized(const std::string& key);
// Sets a text and its direction from its letters.
void SetText(engine::SceneObject* object, const std::string& text);
std::string CorrectHebrewEnding(const std::string& word);
inline constexpr const char* MAIN_TXT_COLOR = "#4F8BA8";
// The text with "{0}" replaced by the argument.
std::string Format(std::string text, const std::string& arg0);

// --- dialogs
void PopupLetterDialog(const std::string& title, const std::string& desc, bool isError, float time, bool byMousePos);
void ResetPopupLetter();
void GeneralDialog(const std::string& title, const std::string& desc, bool isError,
                   std::function<void()> greenCallback = nullptr, const std::string& greenText = "");
void OpenZorelDialog(const std::string& textID, bool isHappy, std::function<void()> greenCallback = nullptr);
void SuccessDialog(const std::string& title, const std::string& desc, std::function<void()> callback);
void PromotionDialog(const std::string& title, const std::string& picture, const std::string& desc, float amount,
                     const std::string& buttonText, std::function<void()> callback);
void OpenCustomDialog();
void OpenRateDialog();
bool IsDialogActive();
void LevelDialogIE(const std::string& levelTitle, const std::string& levelType, engine::Color levelTypeColor,
                   const std::string& words);
void LevelCompleteDialog(float timeCompleted, float coinsEarned, std::function<void()> callback);
void EnlargedImageDialog(const engine::Sprite& picture);
void EnlargeImageTutorial(engine::SceneObject* imageObj);
void QuickBrainDialog(int level, float completeTime);
// The loading dialog while something downloads; the answer closes it.
std::function<void()> LoadingDialog();
// The dialog controller's pictures for the bottom bar's buttons.
engine::Sprite ButtonSprite(bool gold);

// --- UI animations
void ShrinkObj(engine::SceneObject* object);
void GrowToFullSize(engine::SceneObject* object);
void ScaleAppear(engine::SceneObject* object, float scale, float time, bool fromZero);
void PopupText(const std::string& title, const std::string& text, bool isError, float time);
void CoinPoof(engine::SceneObject* parent);
void YellowFirework(engine::SceneObject* at);
void ShowMultiplierAnim(int inRow);
void SetColor(engine::Graphic* graphic, engine::Color color, float time);
void CameraShake(float seconds);

// --- haptics
void Haptic(const char* pattern);

// --- analytics
void LogEvent(const std::string& name, const std::string& detail = "");

// --- adverts
void ShowBanner();
bool IsBannerShown();
void ShowInterstitial(float delay);
void ShowRewardedAd(std::function<void()> reward);

// --- server time, remote values, cloud records
engine::Task<double> GetServerTime();
bool IsRemoteConfigFetched();
std::string GetRemoteConfigVal(const std::string& key);
bool IsDebugMode();
// The edition's language: 1 Hebrew, 2 English.
int EditionLanguageId();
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

// Every call above that is not built, in order, for tests to read.
std::vector<std::string>& Calls();
// The confirm action of the last general dialog asked for (it waits for the player's tap).
std::function<void()>& PendingDialogAction();

}  // namespace lex::board_pending
