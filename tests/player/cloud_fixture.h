// The base of tests of the player, cloud, adverts and analytics code: a headless runtime with
// the persistent components (TimeHandler, DatabaseManager, AdsController) on one object, fresh
// in-memory device storage, a connectivity switch, and the fake backend with the database
// paths set. Everything process-wide is reset before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "player/common_data.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/fake_backend.h"
#include "puzzle/level_api.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/task.h"
#include "engine/world/camera.h"
#include "offers/ads_controller.h"
#include "platform/adverts.h"
#include "platform/analytics.h"
#include "platform/notifications.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "platform/sound_player.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/settings_prefs.h"
#include "player/time_handler.h"
#include "social/event_controller.h"
#include "support/game_runtime.h"

namespace testing_support {

// Sets a value for the life of the guard and then puts the old one back.
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& target, T value) : target_(target), saved_(target) { target_ = std::move(value); }
  ~ScopedValue() { target_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;

 private:
  T& target_;
  T saved_;
};

// An advertising provider that always has adverts (unless told otherwise) and counts them; it
// reports a watched rewarded advert from a thread of its own, as real providers do.
class CountingAdverts : public platform::AdvertProvider {
 public:
  bool IsRewardedReady() override { return rewardedReady; }
  bool IsInterstitialReady() override { return interstitialReady; }
  void ShowRewarded() override { ++rewardedShown; }
  void ShowInterstitial() override { ++interstitialShown; }
  void CompleteFromAnotherThread() {
    std::thread([this] { onRewardedCompleted("house", "rewarded"); }).join();
  }
  bool rewardedReady = true;
  bool interstitialReady = true;
  int rewardedShown = 0;
  int interstitialShown = 0;
};

inline void ResetPlayerState() {
  lex::CommonData::Reset();
  lex::DatabaseManager::ResetForTests();
  lex::PlayerAPI::lastValLeaderboard = -1;
  lex::LevelAPI::levelLeaderboardLocal.clear();
  lex::LevelAPI::lastValLeaderboard = -1;
  lex::EventController::levelStartTime = 0;
}

class CloudFixture : public ::testing::Test {
 protected:
  CloudFixture() {
    ResetPlayerState();
    platform::Settings::Current().Set("databaseUrl", FakeBackend::kBaseUrl);
    platform::Prefs::Install(std::make_unique<platform::MemoryPrefsStore>());
    platform::Notifications::Install(std::make_unique<platform::MemoryNotificationScheduler>());
    platform::Sound::Install(std::make_unique<platform::SilentSoundPlayer>());
    auto connectivity = std::make_unique<SwitchableConnectivity>();
    online = connectivity.get();
    platform::Connectivity::Install(std::move(connectivity));
    auto web = std::make_unique<FakeBackend>();
    backend = web.get();
    platform::Web::Install(std::move(web));

    engine::SceneObject* main = game.runtime.CreateObject("main");
    timeHandler = main->AddComponent<lex::TimeHandler>();
    database = main->AddComponent<lex::DatabaseManager>();
    ads = main->AddComponent<lex::AdsController>();
    lex::DatabaseManager::reference = lex::DatabaseReference(FakeBackend::kBaseUrl);
    lex::DBPaths::InitPaths(*lex::DatabaseManager::reference);
  }
  ~CloudFixture() override {
    ResetPlayerState();
    platform::Web::Install(nullptr);
    platform::Connectivity::Install(nullptr);
    platform::Prefs::Install(nullptr);
    platform::Notifications::Install(nullptr);
    platform::Sound::Install(nullptr);
    platform::Adverts::Install(nullptr);
    platform::Analytics::Install(nullptr);
  }

  // The scene's UI: the services (localization, animations, effects), the dialog canvas and
  // the HUD, from their templates.
  void MakeUi() {
    engine::SceneObject* camera = game.runtime.CreateObject("Main Camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<engine::Camera>();
    for (const char* path : {"ui/ui_services", "ui/dialog_canvas", "ui/hud_canvas"}) {
      std::string error;
      engine::Template prefab = game.runtime.Scenes().Loader().GetTemplate(path, &error);
      ASSERT_TRUE(prefab) << error;
      engine::Instantiate(prefab, nullptr);
    }
    game.Frames(1);
  }

  // Puts a counting advertising provider in place, with AdsController listening to it.
  CountingAdverts& InstallAdverts() {
    auto provider = std::make_unique<CountingAdverts>();
    CountingAdverts* installed = provider.get();
    platform::Adverts::Install(std::move(provider));
    ads->OnDisable();
    ads->OnEnable();
    return *installed;
  }

  // Runs frames until `task` has finished (at most `maxFrames`), and answers its value.
  template <class T>
  typename engine::Task<T>::Value Await(const engine::Task<T>& task, int maxFrames = 200) {
    for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i) game.Frames(1);
    EXPECT_TRUE(task.IsCompleted()) << "the task did not finish";
    return task.Result();
  }
  // Lets started steps and posted continuations run to their end.
  void Settle(int frames = 30) { game.Frames(frames); }

  // A signed-in player on this device, made current.
  std::shared_ptr<lex::DBUser> SignIn(const std::string& userId = "u1", const std::string& deviceId = "d1") {
    lex::CommonData::deviceId = deviceId;
    lex::CommonData::settingsPrefs = std::make_shared<lex::SettingsPrefs>();
    auto user = std::make_shared<lex::DBUser>("Dana", std::nullopt, std::nullopt, std::nullopt, userId, deviceId);
    lex::CommonData::dbUser = user;
    return user;
  }

  platform::MemoryPrefsStore& Store() { return static_cast<platform::MemoryPrefsStore&>(platform::Prefs::Get()); }
  platform::MemoryNotificationScheduler& Scheduler() {
    return static_cast<platform::MemoryNotificationScheduler&>(platform::Notifications::Get());
  }

  GameRuntime game;
  SwitchableConnectivity* online = nullptr;
  FakeBackend* backend = nullptr;
  lex::TimeHandler* timeHandler = nullptr;
  lex::DatabaseManager* database = nullptr;
  lex::AdsController* ads = nullptr;
};

}  // namespace testing_support
