// The start-up sequence of the real game against the real server: connectivity checks and the
// no-internet dialog, the bound on the services, remote values and the update dialogs, the
// weekly reminder, the free-spin gift, restarts, the outward links and the wipe of local data.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_manager.h"
#include "app/game_pending.h"
#include "backend/json_form.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "platform/prefs_store.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "player/cloud_fixture.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/prices.h"
#include "player/settings_prefs.h"
#include "puzzle/level_controller.h"
#include "support/live_game.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using testing_support::LiveJson;
using testing_support::ScopedValue;

// Runs the start-up sequence against a live server and checks the dialogs, requests and stored
// data it leaves behind. Conditions on the server are set through Admin before StartRun, because
// the start reads them, and each test then pumps frames until the map, the form or a dialog is
// there. Network failures are faked, and requests counted, by functions placed in web->intercept.
// Prices, links and the installed application outlive a run, so tests that change them put them
// back.
class GameManagerTest : public testing_support::LiveGameTest {
 protected:
  // Counts instead of stopping at the first match, so that a test can tell one dialog from several
  // stacked copies of it.
  int DialogsSaying(const char* key) {
    int count = 0;
    for (engine::SceneObject* dialog : OpenDialogs())
      count += TextUtils::GetText(dialog->Find("desc_text")) == TextUtils::GetLocalText(key);
    return count;
  }
  // Null when no open dialog has the title, so the result serves both as a check for presence and
  // as the handle for its buttons.
  engine::SceneObject* DialogTitled(const char* key) {
    for (engine::SceneObject* dialog : OpenDialogs())
      if (TextUtils::GetText(dialog->Find("ribbon/title_text")) == TextUtils::GetLocalText(key)) return dialog;
    return nullptr;
  }
  // Runs the button's listeners directly, without a pointer event or a hit test.
  void Tap(engine::SceneObject* object) { object->GetComponent<engine::Button>()->onClick.Invoke(); }
  // A first start on this device that signs up "Dana" and reaches the map.
  void SignUp() {
    StartRun();
    const std::string form = "AuthCanvas/content/buttons/login_form";
    ASSERT_TRUE(PumpUntil([&] { return Shown(form); }));
    Find(form + "/name_input")->GetComponent<engine::InputField>()->SetText("Dana");
    Tap(Find(form + "/sign_up_button"));
    ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  }
  void SetConfig(const LiveJson& entries) { Admin("PATCH", "/v1/config", {{"entries", entries}}); }
  // Counts the requests whose address holds `part`; they still go to the server.
  int* Count(const std::string& part) {
    // Shared between the interceptor and counters_, so the returned pointer stays valid for the
    // life of the fixture even when web->intercept is replaced.
    auto count = std::make_shared<int>(0);
    counters_.push_back(count);
    // Wraps whatever is installed already, so several counts can be stacked and an earlier fake
    // keeps answering. Assigning web->intercept directly afterwards ends the counting.
    auto previous = web->intercept;
    web->intercept = [count, part, previous](const platform::HttpRequest& request) -> std::optional<platform::HttpResponse> {
      if (request.url.find(part) != std::string::npos) ++*count;
      return previous ? previous(request) : std::nullopt;
    };
    return count.get();
  }

 private:
  std::vector<std::shared_ptr<int>> counters_;
};

TEST(ShouldUpdate, ComparesUpToThreeDottedNumbers) {
  struct Case {
    const char* running;
    const char* published;
    bool update;
  };
  // Parts compare as numbers, so 1.2.10 is newer than 1.2.9 and 1.9 is older than 1.10. A missing
  // part counts as 0, which puts 1.2 below 1.2.1, and a fourth part is ignored. Text after the
  // digits is dropped, so 1.0.1-beta reads as 1.0.1. An empty or wordy version asks for no update,
  // while one too large for 64 bits still counts as newer.
  const Case cases[] = {
      {"1.2.10", "1.2.9", false}, {"1.2", "1.2.1", true},   {"2.0.0", "1.9.9", false}, {"1.0.0", "1.0.0", false},
      {"1.0", "1.0.0.7", false},  {"1.0.0", "1.0.1-beta", true}, {"1.0.0", "", false},  {"1.0.0", "x.y", false},
      {"1.9", "1.10", true},      {"1.0.0", "99999999999999999999", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameManager::ShouldUpdate(c.running, c.published), c.update) << c.running << " against " << c.published;
}

TEST_F(GameManagerTest, RemoteValuesApplyAndThePublishedVersionDecidesTheUpdateDialog) {
  // The remote values overwrite these static prices; the scoped values restore them when the test
  // ends, so other tests see the defaults.
  ScopedValue<float> clue(Prices::CLUE_PRICE, Prices::CLUE_PRICE);
  ScopedValue<float> word(Prices::WORD_COINS, Prices::WORD_COINS);
  const float wordCoins = Prices::WORD_COINS;
  SetConfig({{"clue_price", "12"}, {"word_coins", "lots"}});
  SignUp();
  EXPECT_EQ(Prices::CLUE_PRICE, 12.0f);
  EXPECT_EQ(Prices::WORD_COINS, wordCoins);  // a value that does not parse keeps the default
  EXPECT_FALSE(DialogTitled("UPDATE_TITLE"));
  EXPECT_FALSE(CommonData::shouldUpdate);

  struct Case {
    const char* published;
    const char* forced;
    bool forcedDialog;
  };
  // The published 1.2.0 is newer than the running version in each case, so the dialog always
  // shows. Only a forced version above the running one makes it binding: 1.0.0 does not and 1.1
  // does, which places the running version from 1.0.0 up to but not including 1.1.
  const Case cases[] = {{"1.2.0", "", false}, {"1.2.0", "1.0.0", false}, {"1.2.0", "1.1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.published) + " forced " + c.forced);
    SetConfig({{"app_version_android", c.published}, {"force_update_version", c.forced}});
    StartRun();
    ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
    engine::SceneObject* dialog = DialogTitled("UPDATE_TITLE");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(CommonData::shouldUpdate);
    EXPECT_EQ(Prices::NEW_APP_VERSION, c.published);
    // The red button is the way to decline, so a forced update hides it.
    EXPECT_EQ(dialog->Find("buttons/red_button")->ActiveSelf(), !c.forcedDialog);
    Tap(dialog->Find("buttons/green_button"));
    // Leaves a closing dialog time to shrink away, since it would still be found by its title
    // until then.
    Seconds(2.5);
    EXPECT_EQ(platform::Links::Get().lastOpened, "https://play.google.com/store/apps/details?id=app.lexicarta.game");
    EXPECT_EQ(DialogTitled("UPDATE_TITLE") != nullptr, c.forcedDialog) << "only the forced dialog stays";
  }
}

TEST_F(GameManagerTest, OneWeeklyReminderIsScheduledTwoDaysAheadHoweverOftenTheGameStarts) {
  SignUp();
  // SignUp was the first start; this second one must leave the single reminder in place and not
  // add another.
  StartRun();
  ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
  const std::vector<platform::PendingNotification>& pending = scheduler->Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].content.title, TextUtils::GetLocalText("REMINDER_TITLE"));
  EXPECT_EQ(pending[0].content.categoryId, "notifications.words.playreminder");
  EXPECT_EQ(pending[0].repeat, platform::NotificationRepeat::Weekly);
  // 172800 seconds, which is two days after a test clock standing at zero.
  EXPECT_EQ(pending[0].dueUnixSeconds, 48 * 3600.0);
  EXPECT_TRUE(scheduler->IsConsentGranted());
}

TEST_F(GameManagerTest, ChecksBeforeTheServicesConnectRunOneSequenceWithOneStatusSubscription) {
  // Installed before the run so that the very first sign-up request is counted.
  int* signUps = Count("/v1/accounts:signUp");
  StartRun(false);
  // Three checks within one frame and a fourth after it all arrive while the services are still
  // connecting. Each could start a sequence of its own, and each sequence would ask for an
  // account.
  for (int i = 0; i < 3; ++i) online->Check();
  run->Frames(1);
  online->Check();
  ASSERT_TRUE(PumpUntil([this] { return Shown("AuthCanvas/content/buttons/login_form"); }));
  online->Check();  // the services are connected now: nothing starts
  run->Frames(5);
  EXPECT_EQ(*signUps, 1);
  EXPECT_EQ(online->onStatusChanged.ListenerCount(), 1);
  // Asks for the sequence again, once with each flag. A rerun that subscribed anew would have
  // every status change handled twice, and one that ignored the kept session would send a second
  // sign-up.
  GameManager::instance->InitAuthIE(true);
  ASSERT_TRUE(PumpUntil([] { return !GameManager::instance->IsStartupRunning(); }));
  GameManager::instance->InitAuthIE(false);
  ASSERT_TRUE(PumpUntil([] { return !GameManager::instance->IsStartupRunning(); }));
  EXPECT_EQ(online->onStatusChanged.ListenerCount(), 1);
  EXPECT_EQ(*signUps, 1);
}

TEST_F(GameManagerTest, OfflineTheNoInternetDialogShowsOnceAndTryAgainGoesOn) {
  online->connected = false;
  StartRun(false);
  // The frames after each check give a dialog time to open, so the count of one shows that later
  // checks do not stack copies.
  for (int i = 0; i < 3; ++i) {
    online->Check();
    run->Frames(10);
  }
  EXPECT_EQ(DialogsSaying("NO_INTERNET"), 1);
  // The connection is back before the tap, because the tap tries again straight away; the frames
  // let the dialog finish opening first.
  online->connected = true;
  run->Frames(30);
  Tap(OpenDialogs().front()->Find("buttons/green_button"));
  ASSERT_TRUE(PumpUntil([this] { return Shown("AuthCanvas/content/buttons/login_form"); }));
  Seconds(2.5);  // the tapped dialog shrinks away

  // Two losses with a recovery between them and no frame in between: the second loss must not open
  // a second dialog.
  online->Change(false);
  online->Change(true);
  online->Change(false);
  run->Frames(3);
  EXPECT_EQ(DialogsSaying("NO_INTERNET"), 1);
}

TEST_F(GameManagerTest, ServicesThatNeverComeUpEndInTheNoInternetDialog) {
  // Only the health check fails and the device itself stays online, so it is the bound on the
  // wait, not the connectivity check, that leads to the dialog.
  web->intercept = [](const platform::HttpRequest& request) -> std::optional<platform::HttpResponse> {
    if (request.url.find("/healthz") != std::string::npos) return platform::HttpResponse{0, "", {}, "Connection refused"};
    return std::nullopt;
  };
  StartRun();
  // One second short of the bound nothing may show; the two seconds after it go one second past.
  // The bound is read from the manager, so the test follows when it is changed.
  Seconds(GameManager::instance->servicesWaitSeconds - 1);
  EXPECT_EQ(DialogsSaying("NO_INTERNET"), 0);
  Seconds(2);
  EXPECT_EQ(DialogsSaying("NO_INTERNET"), 1);
  EXPECT_FALSE(GameManager::instance->IsStartupRunning());
}

TEST_F(GameManagerTest, TheFreeSpinGiftGoesOnlyToAPlayerFromLevelFifteenWhoNeverSpun) {
  SignUp();
  const std::string userId = CommonData::dbUser->UserId();
  struct Case {
    int currentLevel;  // zero-based: 14 is level 15
    int spins, totalSpins;
    bool broke, offered;
  };
  // Only the second row meets all the conditions. Each other row breaks exactly one of them: a
  // level too low, a spin in hand, a spin counted in the past, or a broken piggy bank.
  const Case cases[] = {
      {13, 0, 0, false, false}, {14, 0, 0, false, true}, {14, 1, 0, false, false},
      {14, 0, 1, false, false}, {14, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.currentLevel + 1));
    // The run before must be finished first, as its late writes could replace both the patched
    // record and the settings written below.
    EndRunAndLandItsWrites();
    Admin("PATCH", "/Users/" + userId + ".json", {{"CurrentLevel", c.currentLevel}, {"UpdateUser", true}});
    SettingsPrefs settings;
    UserFortuneData fortune(c.spins, c.broke, 0);
    fortune.SetTotalSpinsFromStart(c.totalSpins);
    settings.SetUserFortuneData(fortune);
    // Placed in the store between two runs, so the next start reads it as the settings it saved
    // itself.
    platform::Prefs::Get().Write("Settings", ToJsonText(settings));
    StartRun();
    ASSERT_TRUE(PumpUntil([this] { return MapOpen(); }));
    run->Frames(5);
    // The reward card is named after its picture.
    ASSERT_EQ(OpenDialogs("spin_w_effect").size(), c.offered ? 1u : 0u);
    if (!c.offered) continue;
    Tap(OpenDialogs("spin_w_effect").front()->Find("button_container/buy_button"));
    // The player had no spins, so a count of 2 is the gift itself.
    ASSERT_TRUE(PumpUntil([] { return CommonData::settingsPrefs->GetUserFortuneData().FortuneSpins() == 2; }));
  }
}

TEST_F(GameManagerTest, ADebugJumpRestartsTheSequenceAndRebuildsTheMapWithoutDownloadingAgain) {
  int* downloads = Count("/v0/b/");
  SignUp();
  GameManager& manager = *GameManager::instance;
  // Outside debug mode the request has to be ignored: no sequence starts and the level stays at 0.
  manager.isDebugMode = false;
  manager.debugLevel = 6;
  manager.DebugLevelChanged();
  run->Frames(3);
  EXPECT_FALSE(manager.IsStartupRunning());
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 0);

  manager.isDebugMode = true;
  // Signing up may have recorded the same call, which would satisfy the wait below too early.
  game_pending::Calls().clear();
  manager.DebugLevelChanged();
  EXPECT_TRUE(manager.initAgain);
  ASSERT_TRUE(PumpUntil([&] {
    auto& calls = game_pending::Calls();
    return std::find(calls.begin(), calls.end(), "PathCreator.CalculateLevelPathIE(true)") != calls.end();
  }));
  // debugLevel counts from 1 and CurrentLevel from 0, so 6 becomes 5.
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 5);
  EXPECT_TRUE(MapOpen());
  // The one download belongs to the sign-up; the restart has to use the content already on the
  // device.
  EXPECT_EQ(*downloads, 1);
}

TEST_F(GameManagerTest, ClearingTheDataLeavesOnlyTheVersionAndNoDownloadedContent) {
  SignUp();
  // Without this the missing folder below would prove nothing, as it might never have been there.
  ASSERT_TRUE(std::filesystem::exists(LevelController::CacheFolder()));
  EXPECT_TRUE(GameManager::ClearAllCache());
  EXPECT_FALSE(std::filesystem::exists(LevelController::CacheFolder()));
  EXPECT_FALSE(platform::Prefs::Get().HasKey("User"));
  EXPECT_FALSE(platform::Prefs::Get().HasKey("Settings"));
  EXPECT_EQ(platform::Prefs::Get().Get("AppVersion"), platform::App::Get().Version());
}

// Changes only the answer about the platform and inherits the rest, which is enough to send the
// links down their Android path.
class AndroidApplication : public platform::Application {
 public:
  bool IsAndroid() const override { return true; }
};

TEST(OutwardLinks, OpenWebAddressesFromSettingsOnTheDesktopAndTheAppsOnAndroid) {
  platform::Settings& settings = platform::Settings::Current();
  // The space in the id shows that settings are percent-encoded, as %20, in the web address as
  // well as in the app's own.
  settings.Set("facebookPageId", "lexicarta studio");
  settings.Set("instagramAccount", "lexicarta");
  GameManager::GoToFacebook();
  EXPECT_EQ(platform::Links::Get().lastOpened, "https://www.facebook.com/lexicarta%20studio");
  GameManager::GoToInstagram();
  EXPECT_EQ(platform::Links::Get().lastOpened, "https://www.instagram.com/lexicarta");
  settings.Set("storeWebUrl", "https://store.example/app/");
  GameManager::GoToStore();
  EXPECT_EQ(platform::Links::Get().lastOpened, "https://store.example/app/app.lexicarta.game");

  // The same three calls now have to open the installed apps, and the store address set above no
  // longer plays a part.
  platform::App::Install(std::make_unique<AndroidApplication>());
  GameManager::GoToStore();
  EXPECT_EQ(platform::Links::Get().lastOpened, "market://details?id=app.lexicarta.game");
  GameManager::GoToFacebook();
  EXPECT_EQ(platform::Links::Get().lastOpened, "fb://page/lexicarta%20studio/");
  GameManager::GoToInstagram();
  EXPECT_EQ(platform::Links::Get().lastOpened, "instagram://user?username=lexicarta");
  // Both replacements are shared by the whole process, so they are taken out again to keep later
  // tests off the Android path.
  platform::App::Install(nullptr);
  platform::Links::Install(nullptr);
}

}  // namespace
}  // namespace lex
