// The fortune area as a screen of the main scene: the map's fortune button opens it, a gift of
// spins given on the way in is added once it shows, and the back key leaves it, mid-spin too.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/ui/button.h"
#include "engine/world/camera.h"
#include "fortune/fortune_wheel_manager.h"
#include "platform/prefs_store.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/settings_db.h"
#include "player/settings_prefs.h"
#include "support/game_runtime.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"

namespace {

using lex::ScreenController;
using Screens = ScreenController::Screens;

// Loads the whole main scene with an in-memory store and a player set by hand, then opens the map,
// where each test starts. Taking the store out at the end keeps one test's record from reaching
// the next.
struct FortuneScreen : testing::Test {
  testing_support::GameRuntime game;
  FortuneScreen() {
    platform::Prefs::Install(std::make_unique<platform::MemoryPrefsStore>());
    // currScreen is static and would keep the value an earlier test left, so it is set before the
    // scene loads.
    ScreenController::currScreen = Screens::AuthCanvas;
    EXPECT_TRUE(game.LoadScene("Main"));
    lex::CommonData::dbUser = std::make_shared<lex::DBUser>("tester");
    lex::CommonData::dbUser->SetCurrentLevel(59);
    lex::CommonData::SetSettingsPrefs(lex::SettingsDB::GetSettings());
    game.Frames(1);
    ScreenController::instance->OpenScreen(Screens::Maps);
    game.Seconds(1.2);
  }
  ~FortuneScreen() override { platform::Prefs::Install(nullptr); }
  lex::UserFortuneData& Record() { return lex::CommonData::settingsPrefs->GetUserFortuneData(); }
  // Takes a full scene path, which must exist, and is false when a parent is hidden.
  bool Shown(const char* path) { return game.Find(path)->ActiveInHierarchy(); }
};

TEST_F(FortuneScreen, TheMapsFortuneButtonOpensTheAreaAndItsExitGoesBack) {
  game.Find("HUDCanvas/SpecialButtons/fortune_button")->GetComponent<engine::Button>()->Click();
  game.Seconds(1.5);
  EXPECT_EQ(ScreenController::currScreen, Screens::FortuneArea);
  EXPECT_TRUE(Shown("FortuneArea/wheel_group"));
  EXPECT_TRUE(Shown("HUDCanvas/FortuneHUD/fortune_exit"));
  EXPECT_FALSE(Shown("HUDCanvas/SpecialButtons"));
  game.Find("HUDCanvas/FortuneHUD/fortune_exit")->GetComponent<engine::Button>()->Click();
  game.Seconds(1.2);
  EXPECT_EQ(ScreenController::currScreen, Screens::Maps);
  EXPECT_FALSE(Shown("FortuneArea"));
  EXPECT_EQ(game.runtime.MainCamera()->Object()->Position().x, 0);
}

TEST_F(FortuneScreen, SpinsGivenOnTheWayInAreAddedOnceTheAreaShows) {
  // The callback has not run when GoToFortuneArea returns, hence the 0 on the next line. It runs
  // during the 2 s that follow, and the HUD text has to follow the record.
  ScreenController::instance->GoToFortuneArea([] { lex::UserFortuneData::ChangeFortuneSpin(2); });
  EXPECT_EQ(Record().FortuneSpins(), 0);
  game.Seconds(2);
  EXPECT_EQ(Record().FortuneSpins(), 2);
  EXPECT_EQ(lex::TextUtils::GetText(game.Find("HUDCanvas/FortuneHUD/spins_container/spins_text")), "2");
}

TEST_F(FortuneScreen, TheBackKeyMidSpinLeavesForTheMapAndThePrizeWaitsForTheNextVisit) {
  lex::UserFortuneData::ChangeFortuneSpin(1);
  ScreenController::instance->GoToFortuneArea();
  game.Seconds(1.5);
  lex::FortuneWheelManager::instance->Spin(4);  // 500
  // Five seconds in, the prize is not yet paid, so the back key cuts the spin short: slot 4 stays
  // pending and the bank stays empty.
  game.Seconds(5);
  game.runtime.Input().BackKey();
  game.Seconds(1.2);
  EXPECT_EQ(ScreenController::currScreen, Screens::Maps);
  EXPECT_EQ(Record().PiggyCoinsNum(), 0);
  EXPECT_EQ(Record().PendingPrizeSlot(), 4);
  ScreenController::instance->GoToFortuneArea();
  // The visit itself pays: no further spin is made, the pending slot adds its 500 to the empty
  // bank, and the exit is there to use.
  game.Seconds(1.5);
  EXPECT_EQ(Record().PiggyCoinsNum(), 500);
  EXPECT_TRUE(Shown("HUDCanvas/FortuneHUD/fortune_exit"));
}

}  // namespace
