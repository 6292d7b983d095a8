#include "puzzle/board_pending.h"

#include <algorithm>

#include "app/game_behaviour.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "platform/notifications.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "player/prices.h"
#include "puzzle/utf8_letters.h"

namespace lex::board_pending {

namespace {

void NotBuilt(const std::string& what) {
  Calls().push_back(what);
  GameBehaviour::Debugy(what + " is not built yet");
}

}  // namespace

std::function<void()>& PendingDialogAction() {
  static std::function<void()> action;
  return action;
}

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// --- the player record

PlayerProgress& Player() {
  static PlayerProgress player;
  return player;
}

bool AddCoins(float coins, bool withAnimation, bool) {
  PlayerProgress& player = Player();
  if (!player.exists || !(player.coins + coins >= 0)) return false;
  player.coins += coins;
  if (coins > 0 && withAnimation) NotBuilt("HUDController.AddCoinAnim");
  return true;
}

void NextLevel() {
  if (Player().exists) ++Player().currentLevel;
}

void NextDailyLevel() {
  if (Player().exists) ++Player().dailyLevelNum;
}

void NextVIPLevel() {
  if (Player().exists) ++Player().vipLevelNum;
}

BoardSettings& Settings() {
  static BoardSettings settings;
  return settings;
}

float GetCluePrice() { return Player().isVIP ? Prices::CLUE_PRICE / 2 : Prices::CLUE_PRICE; }

bool BuyProduct(float price, bool saveOnline) {
  if (AddCoins(-price, false, saveOnline)) return true;
  NotBuilt("Prices.BuyProduct free-coins offer");
  return false;
}

std::optional<std::string> GetObject(const std::string& key) { return platform::Prefs::Get().Get(key); }

void SaveObject(const std::string& key, const std::string& json) { platform::Prefs::Get().Write(key, json); }

// --- texts

std::string Localized(const std::string& key) { return key; }

void SetText(engine::SceneObject* object, const std::string& text) {
  engine::Text* component = object ? object->GetComponent<engine::Text>() : nullptr;
  if (!component) return;
  component->isRightToLeft = HasHebrewLetters(text);
  component->text = text;
}

std::string CorrectHebrewEnding(const std::string& word) {
  static const std::pair<const char*, const char*> finals[] = {
      {"כ", "ך"}, {"מ", "ם"}, {"נ", "ן"}, {"פ", "ף"}, {"צ", "ץ"}};
  std::vector<std::string> letters = SplitLetters(word);
  if (letters.empty()) return word;
  for (auto& [plain, final] : finals)
    if (letters.back() == plain) letters.back() = final;
  std::string corrected;
  for (const std::string& letter : letters) corrected += letter;
  return corrected;
}

std::string Format(std::string text, const std::string& arg0) {
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + arg0.size()))
    text.replace(at, 3, arg0);
  return text;
}

// --- dialogs

void PopupLetterDialog(const std::string&, const std::string& desc, bool, float, bool) {
  NotBuilt("DialogController.PopupLetterDialog " + desc);
}
void ResetPopupLetter() {}
void GeneralDialog(const std::string& title, const std::string& desc, bool, std::function<void()> greenCallback,
                   const std::string&) {
  NotBuilt("DialogController.GeneralDialog " + title + " " + desc);
  PendingDialogAction() = std::move(greenCallback);
}
void OpenZorelDialog(const std::string& textID, bool, std::function<void()> greenCallback) {
  NotBuilt("DialogController.OpenZorelDialog " + textID);
  if (greenCallback) greenCallback();
}
void SuccessDialog(const std::string& title, const std::string&, std::function<void()> callback) {
  NotBuilt("DialogController.SuccessDialog " + title);
  if (callback) callback();
}
void PromotionDialog(const std::string& title, const std::string&, const std::string&, float, const std::string&,
                     std::function<void()> callback) {
  NotBuilt("DialogController.PromotionDialog " + title);
  if (callback) callback();
}
void OpenCustomDialog() { NotBuilt("DialogController.OpenCustomDialog"); }
void OpenRateDialog() { NotBuilt("DialogController.OpenRateDialog"); }
bool IsDialogActive() { return false; }
void LevelDialogIE(const std::string& levelTitle, const std::string&, engine::Color, const std::string& words) {
  NotBuilt("DialogController.LevelDialogIE " + levelTitle + " " + words);
}
void LevelCompleteDialog(float, float coinsEarned, std::function<void()> callback) {
  NotBuilt("DialogController.LevelCompleteDialog " + std::to_string(static_cast<int>(coinsEarned)));
  if (callback) callback();
}
void EnlargedImageDialog(const engine::Sprite& picture) {
  NotBuilt("DialogController.EnlargedImageDialog " + engine::SpriteName(picture));
}
void EnlargeImageTutorial(engine::SceneObject*) { NotBuilt("DialogController.EnlargeImageTutorial"); }
void QuickBrainDialog(int level, float) { NotBuilt("DialogController.QuickBrainDialog " + std::to_string(level)); }
std::function<void()> LoadingDialog() {
  NotBuilt("DialogController.LoadingDialog");
  return [] {};
}
engine::Sprite ButtonSprite(bool gold) {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? runtime->Assets().GetSprite(gold ? "UI/Buttons/button_yellow" : "UI/Buttons/button_blue") : nullptr;
}

// --- UI animations

void ShrinkObj(engine::SceneObject* object) {
  if (object) engine::Tweens::Scale(object, 0.92f, 0.15f);
}
void GrowToFullSize(engine::SceneObject* object) {
  if (object) engine::Tweens::Scale(object, 1.0f, 0.15f);
}
void ScaleAppear(engine::SceneObject* object, float scale, float time, bool fromZero) {
  if (!object) return;
  if (fromZero) object->SetLocalScale({0, 0, 0});
  object->SetActive(true);
  engine::Tweens::Sequence()
      .Append(engine::Tweens::Scale(object, scale, time))
      .Append(engine::Tweens::Scale(object, 1.0f, time * 0.5f));
}
void PopupText(const std::string& title, const std::string& text, bool, float) {
  NotBuilt("UIAnimationUtility.PopupText " + title + " " + text);
}
void CoinPoof(engine::SceneObject*) { NotBuilt("UIAnimationUtility.AddUIPrefabAnim CoinPoofPrefab"); }
void YellowFirework(engine::SceneObject*) { NotBuilt("UIAnimationUtility.AddUIPrefabAnim FireworkYellow"); }
void ShowMultiplierAnim(int inRow) { NotBuilt("UIAnimationUtility.ShowMultiplierAnimIE " + std::to_string(inRow)); }
void SetColor(engine::Graphic* graphic, engine::Color color, float time) {
  if (graphic) engine::Tweens::ColorTo(graphic, color, time);
}
void CameraShake(float) { NotBuilt("CameraShake"); }

void Haptic(const char*) { platform::Vibration::Get().Vibrate(); }

void LogEvent(const std::string& name, const std::string& detail) {
  NotBuilt("EventController." + name + (detail.empty() ? "" : " " + detail));
}

// --- adverts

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
int EditionLanguageId() { return platform::Settings::Current().String("language") == "en" ? 2 : 1; }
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
