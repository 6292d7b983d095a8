#pragma once
// The world map under test: the main scene with the shipped world, a catalogue of simple levels,
// a player record, the map screen shown and built, and taps on map objects as a finger makes
// them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/db_upgrade_item.h"
#include "engine/input.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/sprite_renderer.h"
#include "map/drag_camera.h"
#include "map/path_creator.h"
#include "map/upgrade_items_controller.h"
#include "platform/prefs_store.h"
#include "platform/sound_player.h"
#include "support/recording_sound.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "puzzle/level_controller.h"
#include "support/game_runtime.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"

namespace lex::map_testing {

using testing_support::RecordingSound;

inline LevelPtr SimpleLevel(bool gold = false, float timeLimit = 0) {
  auto level = std::make_shared<Level>();
  level->levelType = LevelType::RelatedWords;
  level->words = {"AB"};
  level->lettersMatrix = LettersMatrix(2, 1);
  level->lettersMatrix(0, 0) = "A";
  level->lettersMatrix(1, 0) = "B";
  level->isGoldLevel = gold;
  level->timeLimit = timeLimit;
  return level;
}

class MapTest : public testing::Test {
 protected:
  MapTest() {
    platform::Prefs::Install(std::make_unique<platform::MemoryPrefsStore>());
    auto recorder = std::make_unique<RecordingSound>();
    sound = recorder.get();
    platform::Sound::Install(std::move(recorder));
    ScreenController::currScreen = ScreenController::Screens::AuthCanvas;
    PathCreator::finishedLoadingLevels = false;
    EXPECT_TRUE(game.LoadScene("Main"));
    game.Find("IntroCanvas")->SetActive(false);
    LocalizationManager::instance->currentLanguageID = 2;  // English texts read easily in failures
    CommonData::settingsPrefs = std::make_shared<SettingsPrefs>();
    game.Frames(1);
  }
  ~MapTest() override {
    platform::Sound::Install(nullptr);
    platform::Prefs::Install(nullptr);
  }

  // A catalogue of `count` map levels, with gold levels at the given one-based numbers.
  void Catalogue(int count, const std::vector<int>& gold = {}) {
    LevelController& levels = *LevelController::instance;
    levels.levels.clear();
    for (int i = 1; i <= count; ++i)
      levels.levels.push_back(SimpleLevel(std::find(gold.begin(), gold.end(), i) != gold.end()));
    levels.isDoneBundle = true;
  }

  // A signed-in player on one-based level `level`.
  void Player(int level, float coins = 100) {
    CommonData::dbUser = std::make_shared<DBUser>("tester");
    CommonData::dbUser->SetCurrentLevel(level - 1);
    CommonData::dbUser->SetCoins(coins);
  }

  // Shows the map screen and builds it, as the start-up does once the map shows.
  void ShowMap() {
    ScreenController::instance->OpenScreen(ScreenController::Screens::Maps, [this] {
      map().StartCoroutine(map().CalculateLevelPathIE(false));
    });
    game.Seconds(0.6);
    for (int i = 0; i < 10 && !PathCreator::finishedLoadingLevels; ++i) game.Frames(1);
    ASSERT_TRUE(PathCreator::finishedLoadingLevels);
    game.Seconds(1.2);  // the camera and the pin have arrived
  }

  void CloseDialogs() {
    DialogController::instance->CloseAllDialogs();
    game.Frames(1);
  }

  PathCreator& map() { return *PathCreator::instance; }
  engine::SceneObject* Node(int level) { return map().levels[level - 1].get(); }
  engine::SceneObject* Camera() { return game.runtime.MainCamera()->Object(); }
  engine::SceneObject* Pin() { return map().userPin.get(); }

  engine::Color NodeColour(int level) { return Node(level)->GetComponent<engine::SpriteRenderer>()->color; }
  static engine::Color Hex(const char* text) {
    engine::Color c;
    engine::ParseHtmlColor(text, c);
    return c;
  }

  engine::Vec2 ScreenPoint(engine::Vec3 world) {
    return game.runtime.MainCamera()->WorldToScreenPoint(world, game.runtime.ScreenSize());
  }
  // A press and a release on a map object, a frame apart.
  void TapWorld(engine::SceneObject* object) {
    engine::Vec2 at = ScreenPoint(object->Position());
    game.runtime.Input().PointerDown(at);
    game.Frames(1);
    game.runtime.Input().PointerUp(at);
    game.Frames(1);
  }
  // A finger pressed at one screen point, slid to another over a few frames and lifted.
  void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 6) {
    auto& input = game.runtime.Input();
    input.PointerDown(from);
    game.Frames(1);
    for (int i = 1; i <= steps; ++i) {
      input.PointerMove({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
      game.Frames(1);
    }
    input.PointerUp(to);
    game.Frames(1);
  }

  // The newest open copy of a dialog by name, or nullptr.
  engine::SceneObject* Dialog(const std::string& name) {
    engine::SceneObject* found = nullptr;
    for (engine::SceneObject* child : DialogController::instance->dialogCanvas->Children())
      if (child->Name() == name && child->ActiveInHierarchy() && !child->IsDestroyPending()) found = child;
    return found;
  }
  bool Shows(const std::string& text) {
    for (engine::Text* shown : DialogController::instance->dialogCanvas->GetComponentsInChildren<engine::Text>())
      if (shown->text == text) return true;
    return false;
  }
  void Tap(const std::string& dialog, const std::string& button) {
    engine::SceneObject* open = Dialog(dialog);
    ASSERT_NE(open, nullptr) << dialog;
    engine::SceneObject* target = open->Find(button);
    ASSERT_NE(target, nullptr) << dialog << "/" << button;
    target->GetComponent<engine::Button>()->Click();
    game.Frames(1);
  }
  static std::string L(const std::string& key) { return TextUtils::GetLocalText(key); }
  static std::string TextOf(engine::SceneObject* object) { return object ? TextUtils::GetText(object) : "<none>"; }

  // Every item of an island at one level, in the upgrade record.
  void UpgradeIsland(const std::string& island, int level) {
    for (engine::SceneObject* item : map().GetIslandItems(island))
      UpgradeItemsController::instance->UpdateItem(island, item->Name(), level, TextUtils::GetText(item));
  }

  testing_support::GameRuntime game;
  RecordingSound* sound = nullptr;
};

}  // namespace lex::map_testing
