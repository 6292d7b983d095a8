// A headless runtime with the scene's UI (services, dialogs, HUD) and the fortune area from its
// template, shown as the screen shows it: a player, the settings, an in-memory device store
// whose writes can be made to fail, and a sound recorder. Frames run at a chosen rate.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/world/camera.h"
#include "fortune/fortune_wheel_manager.h"
#include "platform/prefs_store.h"
#include "platform/sound_player.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"
#include "player/log_capture.h"
#include "support/game_runtime.h"
#include "ui/ui_fixture.h"
#include "ui/text_utils.h"

namespace fortune_testing {

class FlakyPrefsStore : public platform::MemoryPrefsStore {
 public:
  bool failWrites = false;
  bool Write(const std::string& key, const std::string& value) override {
    return !failWrites && MemoryPrefsStore::Write(key, value);
  }
};

class FortuneTest : public testing::Test {
 protected:
  FortuneTest() {
    auto store = std::make_unique<FlakyPrefsStore>();
    prefs = store.get();
    platform::Prefs::Install(std::move(store));
    auto recorder = std::make_unique<ui_testing::RecordingSound>();
    sound = recorder.get();
    platform::Sound::Install(std::move(recorder));
    lex::CommonData::dbUser = std::make_shared<lex::DBUser>("tester");
    lex::CommonData::SetSettingsPrefs(lex::SettingsDB::GetSettings());
    engine::SceneObject* camera = game.runtime.CreateObject("Main Camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<engine::Camera>();
    for (const char* path : {"ui/ui_services", "ui/dialog_canvas", "ui/hud_canvas"}) Make(path);
    area = Make("fortune/fortune_area");
    area->SetActive(false);
    game.Frames(1);
  }
  ~FortuneTest() override {
    lex::FortuneWheelManager::instance = nullptr;
    platform::Prefs::Install(nullptr);
    platform::Sound::Install(nullptr);
  }

  engine::SceneObject* Make(const std::string& path) {
    std::string error;
    engine::Template prefab = game.runtime.Scenes().Loader().GetTemplate(path, &error);
    EXPECT_TRUE(prefab) << error;
    return prefab ? engine::Instantiate(prefab, nullptr) : nullptr;
  }

  lex::UserFortuneData& Record() { return lex::CommonData::settingsPrefs->GetUserFortuneData(); }
  void SetRecord(int spins, int piggyCoins, bool broken = false) {
    lex::UserFortuneData record = Record();
    record.SetFortuneSpins(spins);
    record.SetPiggyCoinsNum(piggyCoins);
    record.SetIsPiggyBroke(broken);
    lex::CommonData::settingsPrefs->SetUserFortuneData(record);
  }

  // Shows the area and lets its gates open onto the wheel.
  lex::FortuneWheelManager& Open() {
    area->SetActive(true);
    Seconds(1);
    return *lex::FortuneWheelManager::instance;
  }
  lex::FortuneWheelManager& Wheel() { return *lex::FortuneWheelManager::instance; }

  void Seconds(double seconds) {
    for (double t = 0; t < seconds; t += dt) game.runtime.AdvanceFrame(dt);
  }
  // Runs frames until `done` holds; false after `seconds` of game time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
    for (double t = 0; t < seconds; t += dt) {
      if (done()) return true;
      game.runtime.AdvanceFrame(dt);
    }
    return done();
  }
  engine::SceneObject* Find(const std::string& path) { return area->Find(path); }
  bool Shown(const std::string& path) {
    engine::SceneObject* object = Find(path);
    return object && object->ActiveInHierarchy();
  }
  std::string WinText() { return lex::TextUtils::GetText(Find("win_text/text")); }
  // Spins at `slot` and runs until the prize shows; the prize read back, or "" when none did.
  std::string SpinTo(int slot) {
    Wheel().Spin(slot);
    if (!RunUntil([this] { return Shown("win_text"); })) return "";
    return WinText();
  }
  bool SpinEnded() {
    return RunUntil([this] { return !Wheel().currentlyAnimating; });
  }
  float Coins() { return lex::CommonData::dbUser->Coins(); }
  int Played(const std::string& name) const {
    return static_cast<int>(std::count(sound->played.begin(), sound->played.end(), name));
  }

  testing_support::LogCapture log;
  testing_support::GameRuntime game;
  FlakyPrefsStore* prefs = nullptr;
  ui_testing::RecordingSound* sound = nullptr;
  engine::SceneObject* area = nullptr;
  double dt = 1.0 / 60;
};

}  // namespace fortune_testing
