#pragma once
// The board under test: the main scene with the board screen shown, a player record, levels made
// from rows of letters, and traces played with the pointer over the tiles as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "player/common_data.h"
#include "backend/database_manager.h"
#include "puzzle/level_api.h"
#include "puzzle/level_play_dialogs.h"
#include "offers/ads_controller.h"
#include "platform/adverts.h"
#include "player/settings_prefs.h"
#include "player/db_user.h"
#include "ui/screen_controller.h"
#include "engine/input.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "platform/notifications.h"
#include "platform/prefs_store.h"
#include "platform/sound_player.h"
#include "support/recording_sound.h"
#include "player/prices.h"
#include "puzzle/board_pending.h"
#include "puzzle/board_ui.h"
#include "puzzle/clue_controller.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "puzzle/tutorial_controller.h"
#include "engine/scene_loader.h"
#include "engine/ui/button.h"
#include "ui/text_format.h"
#include "puzzle/utf8_letters.h"
#include "support/game_runtime.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/text_utils.h"

namespace lex::board_testing {

// Each row is its letters in order.
inline LevelPtr MakeLevel(LevelType type, std::vector<std::string> words, const std::vector<std::string>& rows) {
  auto level = std::make_shared<Level>();
  level->levelType = type;
  level->words = std::move(words);
  std::vector<std::vector<std::string>> cells;
  for (const std::string& row : rows) cells.push_back(SplitLetters(row));
  level->lettersMatrix = LettersMatrix(static_cast<int>(cells[0].size()), static_cast<int>(cells.size()));
  for (int y = 0; y < level->lettersMatrix.Rows(); ++y)
    for (int x = 0; x < level->lettersMatrix.Columns(); ++x) level->lettersMatrix(x, y) = cells[y][x];
  return level;
}

using testing_support::RecordingSound;

// Counts the adverts asked for; one of each kind is always ready.
class RecordingAdverts : public platform::AdvertProvider {
 public:
  int interstitials = 0, rewarded = 0;
  bool IsRewardedReady() override { return true; }
  bool IsInterstitialReady() override { return true; }
  void ShowRewarded() override {
    ++rewarded;
    if (onRewardedCompleted) onRewardedCompleted("house", "rewarded");
  }
  void ShowInterstitial() override { ++interstitials; }
};

class BoardTest : public testing::Test {
 protected:
  BoardTest() {
    platform::Prefs::Install(std::make_unique<platform::MemoryPrefsStore>());
    auto notifications = std::make_unique<platform::MemoryNotificationScheduler>();
    scheduler = notifications.get();
    platform::Notifications::Install(std::move(notifications));
    auto recorder = std::make_unique<RecordingSound>();
    sound = recorder.get();
    platform::Sound::Install(std::move(recorder));
    auto recorded = std::make_unique<RecordingAdverts>();
    adverts = recorded.get();
    platform::Adverts::Install(std::move(recorded));
    LevelAPI::levelLeaderboardLocal.clear();
    LevelPlayDialogs::alreadyShowBrainDialog = false;
    DatabaseManager::ResetForTests();
    ScreenController::currScreen = ScreenController::Screens::AuthCanvas;
    SetPlayer(9);
    EXPECT_TRUE(game.LoadScene("Main"));
    game.Find("IntroCanvas")->SetActive(false);
    LocalizationManager::instance->currentLanguageID = 2;  // English texts read easily in failures
    CommonData::settingsPrefs = std::make_shared<SettingsPrefs>();
    game.Find("BoardCanvas")->SetActive(true);
    game.Frames(1);
  }
  ~BoardTest() override {
    Prices::TUTORIAL_END_LEVEL = tutorialEndLevel;
    platform::Sound::Install(nullptr);
    platform::Adverts::Install(nullptr);
    platform::Notifications::Install(nullptr);
    platform::Prefs::Install(nullptr);
  }

  // A signed-in player on one-based level `level`, playing it for the first time.
  void SetPlayer(int level, float coins = 100) {
    CommonData::dbUser = std::make_shared<DBUser>("tester");
    CommonData::dbUser->SetCurrentLevel(level - 1);
    CommonData::dbUser->SetCoins(coins);
    CommonData::currLevelPlaying = level - 1;
  }

  BoardUI& board() { return *BoardUI::instance; }
  LetterController& letters() { return *LetterController::instance; }

  // Lays the level out on the board screen, shown as LoadLevel shows it.
  void Organize(const LevelPtr& level) {
    game.Find("BoardCanvas")->SetActive(true);
    board().OrganizeBoard(level);
    game.Frames(2);
  }

  engine::SceneObject* Tile(int x, int y) { return LetterController::boardLetters.At({x, y}); }
  engine::SceneObject* Item(BoardUI::BoardItems item) { return board().GetBoardItem(item); }
  engine::SceneObject* Find(const std::string& path) { return board().Object()->Find(path); }

  engine::Vec2 ScreenPoint(engine::SceneObject* object) {
    return game.runtime.MainCamera()->WorldToScreenPoint(object->Position(), game.runtime.ScreenSize());
  }

  // Presses the first cell, slides over the others and releases on the last, a frame apart.
  void Trace(const std::vector<GridPos>& path) {
    auto& input = game.runtime.Input();
    input.PointerDown(ScreenPoint(Tile(path.front().x, path.front().y)));
    game.Frames(1);
    for (size_t i = 1; i < path.size(); ++i) {
      input.PointerMove(ScreenPoint(Tile(path[i].x, path[i].y)));
      game.Frames(1);
    }
    input.PointerUp(ScreenPoint(Tile(path.back().x, path.back().y)));
    game.Frames(1);
  }

  engine::SceneObject* Make(const std::string& path) {
    std::string error;
    engine::Template prefab = game.runtime.Scenes().Loader().GetTemplate(path, &error);
    EXPECT_TRUE(prefab) << error;
    return prefab ? engine::Instantiate(prefab, nullptr) : nullptr;
  }

  static std::string L(const std::string& key) { return TextUtils::GetLocalText(key); }
  DialogController& dialogs() { return *DialogController::instance; }

  // A text shown on the dialog canvas (dialogs, banners, floating messages).
  bool Shows(const std::string& text) {
    for (engine::Text* shown : dialogs().dialogCanvas->GetComponentsInChildren<engine::Text>())
      if (shown->text == text) return true;
    return false;
  }
  // The newest open copy of a dialog by name, or nullptr.
  engine::SceneObject* Dialog(const std::string& name) {
    engine::SceneObject* found = nullptr;
    for (engine::SceneObject* child : dialogs().dialogCanvas->Children())
      if (child->Name() == name && child->ActiveInHierarchy() && !child->IsDestroyPending()) found = child;
    return found;
  }
  // Taps a button of the newest dialog of that name.
  void Tap(const std::string& dialog, const std::string& button) {
    engine::SceneObject* open = Dialog(dialog);
    ASSERT_NE(open, nullptr) << dialog;
    engine::SceneObject* target = open->Find(button);
    ASSERT_NE(target, nullptr) << dialog << "/" << button;
    target->GetComponent<engine::Button>()->Click();
  }

  // A level's best times as the cloud keeps them, with one other player's entry.
  static void OthersTimeOn(int level) {
    LevelUser other;
    other.username = "other";
    other.completeTime = 99;
    LevelAPI::levelLeaderboardLocal[level] = {other};
  }

  static std::string TextOf(engine::SceneObject* object) {
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<no text>";
  }
  static engine::Color ImageColor(engine::SceneObject* object) {
    auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
    return image ? image->color : engine::Color::Clear();
  }

  testing_support::GameRuntime game;
  RecordingSound* sound = nullptr;
  RecordingAdverts* adverts = nullptr;
  platform::MemoryNotificationScheduler* scheduler = nullptr;
  int tutorialEndLevel = Prices::TUTORIAL_END_LEVEL;
};

}  // namespace lex::board_testing
