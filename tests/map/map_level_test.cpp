// Taps on the map's nodes: the current node opens its level through the host's words, the
// upgrades gate and the waiting gate; earlier nodes offer a replay; everything else stays still.
#include "map_test_support.h"

#include "map/map_level.h"
#include "map/waiting_gate.h"
#include "platform/connectivity.h"
#include "player/time_handler.h"
#include "puzzle/board_ui.h"
#include "support/installed_facility.h"
#include "ui/text_format.h"

namespace lex::map_testing {
namespace {

// Reports a connection while installed. The waiting gate needs one to learn how much time is left,
// so the test of that gate runs first without it and then with it.
class Online : public platform::ConnectivityMonitor {
 public:
  bool IsConnected() const override { return true; }
};

// Fixture for taps on path nodes. OnLevel may be called repeatedly in one test, which lets a
// single test walk through several player levels.
class NodeTaps : public MapTest {
 protected:
  // The map of a player on `level`, with no dialog up.
  void OnLevel(int level, float coins = 100) {
    Catalogue(80);
    Player(level, coins);
    // The MapTest constructor clears this flag, so the first call shows and builds the map. Later
    // calls only recalculate the path, then allow the same 1.2 seconds for the camera and the pin
    // to arrive.
    if (PathCreator::finishedLoadingLevels) {
      map().StartCoroutine(map().CalculateLevelPathIE(true));
      game.Seconds(1.2);
    } else {
      ShowMap();
    }
    CloseDialogs();
  }
  // The level dialog is an object the controller holds and switches on and off, so its active flag
  // is read directly instead of searching for a copy by name.
  bool LevelDialogShown() { return DialogController::instance->levelDialog->ActiveSelf(); }
  std::string NewestText() {
    engine::SceneObject* dialog = Dialog("general_dialog");
    return dialog ? TextOf(dialog->Find("desc_text")) : "<no dialog>";
  }
};

TEST_F(NodeTaps, TheCurrentNodeOpensItsLevelDialogAndEnteringLoadsTheBoard) {
  OnLevel(12);
  TapWorld(Node(12));
  ASSERT_TRUE(LevelDialogShown());
  EXPECT_EQ(TextOf(DialogController::instance->levelDialog->Find("ribbon/title_text")), L("LEVEL_TITLE") + " 12");
  DialogController::instance->levelDialog->Find("enter_button")->GetComponent<engine::Button>()->Click();
  game.Seconds(0.7);
  // Node numbers start at 1 and level indices at 0, so node 12 plays index 11.
  EXPECT_EQ(CommonData::currLevelPlaying, 11);
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::BoardCanvas);
  EXPECT_EQ(BoardUI::instance->currLevel, LevelController::instance->levels[11]);
}

TEST_F(NodeTaps, LaterNodesTapsBehindADialogAndTapsEndingADragDoNothing) {
  OnLevel(12);
  TapWorld(Node(13));
  EXPECT_FALSE(LevelDialogShown());
  DialogController::instance->GeneralDialog("", "busy", false);
  TapWorld(Node(12));
  EXPECT_FALSE(LevelDialogShown());
  CloseDialogs();
  // Stamps the last map drag with the present moment, as though a drag had just ended. The wait of
  // 0.35 seconds then passes the 0.3 second window in which taps are ignored.
  DragCamera::instance->lastDragMapTime = game.runtime.RealtimeSinceStartup();
  TapWorld(Node(12));
  EXPECT_FALSE(LevelDialogShown());
  game.Seconds(0.35);
  // The same tap now works, which shows that the dialog and the drag were what held the earlier
  // ones back.
  TapWorld(Node(12));
  EXPECT_TRUE(LevelDialogShown());
}

TEST_F(NodeTaps, AnEarlierNodeAsksBeforeItIsPlayedAgain) {
  OnLevel(12);
  TapWorld(Node(3));
  EXPECT_EQ(NewestText(), L("ALREADY_FINISHED_LVL"));
  Tap("general_dialog", "buttons/green_button");
  ASSERT_TRUE(LevelDialogShown());
  // The replay opens level 3, the node tapped, and not the player's current level 12.
  EXPECT_EQ(TextOf(DialogController::instance->levelDialog->Find("ribbon/title_text")), L("LEVEL_TITLE") + " 3");
}

TEST_F(NodeTaps, TheHostSpeaksOnTheFirstLevelsAndOnTheFirstAndLastLevelOfAnIsland) {
  struct Case {
    int level;
    const char* words;  // nothing: the level dialog opens at once
  };
  // Levels 45 and 30 have no words and check that the level dialog opens directly. Level 1 has two
  // speeches, the second following once the first is confirmed.
  for (Case c : {Case{1, "ZOREL_LEVEL_0"}, Case{6, "ZOREL_LEVEL_6"}, Case{29, "ZOREL_END_UK"},
                 Case{31, "ZOREL_START_EGYPT"}, Case{59, "ZOREL_END_EGYPT"}, Case{45, nullptr}, Case{30, nullptr}}) {
    OnLevel(c.level);
    // Items at level 3 keep the upgrades gate from answering the tap in place of the host. At
    // level 30 a single item left at 2 is enough to bring that gate up, as the next test shows.
    if (c.level == 31) UpgradeIsland("united_kingdom", 3);
    if (c.level == 30) UpgradeIsland("united_kingdom", 3);
    TapWorld(Node(c.level));
    if (c.words) {
      EXPECT_EQ(NewestText(), L(c.words)) << c.level;
      EXPECT_FALSE(LevelDialogShown()) << c.level;
      Tap("general_dialog", "buttons/green_button");
      game.Seconds(2.1);
      if (c.level == 1) {
        EXPECT_EQ(NewestText(), L("ZOREL_LEVEL_01"));
        Tap("general_dialog", "buttons/green_button");
      }
    }
    EXPECT_TRUE(LevelDialogShown()) << c.level;
    // Switched off by hand, because a level dialog left open would fail the next round's check
    // that the words come before it.
    DialogController::instance->levelDialog->SetActive(false);
    CloseDialogs();
  }
}

TEST_F(NodeTaps, PastAnIslandThatIsNotUpgradedTheGateShowsTheItemToUpgradeInstead) {
  OnLevel(30);
  UpgradeIsland("united_kingdom", 3);
  engine::SceneObject* item = map().GetIslandItems("united_kingdom")[2];
  // One item drops back to 2 while the others stay at 3, so the gate has exactly one item to point
  // at.
  UpgradeItemsController::instance->UpdateItem("united_kingdom", item->Name(), 2, "");
  TapWorld(Node(30));
  EXPECT_EQ(NewestText(), L("NOT_COMPLETED_UPGRADES"));
  EXPECT_FALSE(LevelDialogShown());
  game.Seconds(1.5);
  // The view has travelled to the height of the item that needs upgrading.
  EXPECT_NEAR(Camera()->Position().y, item->Position().y, 1e-3f);
  engine::SceneObject* tutorial = DialogController::instance->dialogCanvas->Find("upgrade_tutorial");
  ASSERT_NE(tutorial, nullptr);
  // Tapping the item in the tutorial opens its upgrade dialog, and a player short of coins is
  // helped once.
  tutorial->Find("item_duplicate")->GetComponent<engine::Button>()->Click();
  game.Frames(1);
  ASSERT_NE(Dialog("upgrade_item_dialog"), nullptr);
  EXPECT_EQ(TextOf(Dialog("upgrade_item_dialog")->Find("container/level_text")), L("LEVEL_IS") + " 2");
  EXPECT_EQ(Dialog("coins_w_effect"), nullptr);  // the help is for the first 18 levels only
}

TEST_F(NodeTaps, APlayerShortOfCoinsEarlyOnIsHelpedOnce) {
  OnLevel(15, 50);
  MapLevel::OfferOneTimeHelp();
  ASSERT_NE(Dialog("coins_w_effect"), nullptr);
  Tap("coins_w_effect", "button_container/buy_button");
  // The help fills 50 coins up to 128, which is 78.
  EXPECT_FLOAT_EQ(CommonData::dbUser->Coins(), 50 + 78);
  game.Seconds(2.1);
  // With no coins the amount rule alone would grant 128 again, so the missing dialog shows that
  // the help is given once.
  CommonData::dbUser->SetCoins(0);
  MapLevel::OfferOneTimeHelp();
  EXPECT_EQ(Dialog("coins_w_effect"), nullptr);
}

TEST_F(NodeTaps, TheOneTimeHelpGivesWhatThePlayerLacksWithinBounds) {
  struct Case {
    float coins;
    int levelIndex;
    int help;
  };
  // The help is 128 less the coins held, kept between 40 and 130: 100 coins lack 28 and get 40,
  // while -200 lack 328 and get 130. With 120 coins there is none, nor from index 18 on.
  for (Case c : {Case{0, 5, 128}, Case{50, 5, 78}, Case{100, 5, 40}, Case{108, 17, 40}, Case{120, 5, 0},
                 Case{50, 18, 0}, Case{-200, 5, 130}})
    EXPECT_EQ(MapLevel::HelpCoins(c.coins, c.levelIndex), c.help) << c.coins << " coins at " << c.levelIndex;
}

TEST_F(NodeTaps, TheWaitAfterALostTimedLevelGrowsWithTheLevelAndCoinsSkipIt) {
  EXPECT_EQ(WaitingGate::WaitMinutes(Prices::WAIT_MIN_Q, 600), 61);
  // Skipping costs 3 coins a minute, and zero minutes are still charged as one.
  EXPECT_EQ(WaitingGate::SkipPrice(30), 90);
  EXPECT_EQ(WaitingGate::SkipPrice(0), 3);
  using namespace std::chrono;
  // Time left is passed as a negative span. Its 30 whole minutes set the price of 90, and the
  // seconds print unpadded as "30:5".
  const TimeSpan left = -(minutes(30) + seconds(5));
  EXPECT_EQ(WaitingGate::WaitText(61, left), FormatText(L("ZOREL_TIME_WAIT"), {"61", "30:5", "90"}));
  // Past the hour every minute counts.
  EXPECT_EQ(WaitingGate::WholeMinutes(-(minutes(61) + seconds(40))), 61);
}

TEST_F(NodeTaps, TheWaitingGateHoldsATimedLevelUntilPaidAndLetsItGoOffline) {
  Catalogue(80);
  // The limit is set between filling the catalogue and showing the map. OnLevel would not do here,
  // since it refills the catalogue and would drop the timed level.
  LevelController::instance->levels[11]->timeLimit = 60;
  Player(12, 100);
  ShowMap();
  CloseDialogs();
  auto* clock = TimeHandler::instance.get();
  clock->timeFromDB = 10'000'000;
  clock->lastSavedTime = static_cast<float>(game.runtime.RealtimeSinceStartup());
  CommonData::settingsPrefs->SetRegularTimeOfWrongAns(10'000'000 - 60'000);  // lost a minute ago
  {
    // Offline nobody can say how long is left: the level starts.
    TapWorld(Node(12));
    EXPECT_TRUE(LevelDialogShown());
    DialogController::instance->levelDialog->SetActive(false);
    CloseDialogs();
  }
  testing_support::Installed<platform::Connectivity, Online> online;
  TapWorld(Node(12));
  game.Frames(2);
  const int wait = WaitingGate::WaitMinutes(Prices::WAIT_MIN_Q, 12);
  ASSERT_NE(Dialog("general_dialog"), nullptr);
  EXPECT_FALSE(LevelDialogShown());
  const std::string text = NewestText();
  EXPECT_NE(text.find(std::to_string(wait)), std::string::npos) << text;
  CommonData::dbUser->SetCoins(1);  // too few to skip: the free-coins offer comes up instead
  Tap("general_dialog", "buttons/green_button");
  EXPECT_FALSE(LevelDialogShown());
  // A refused payment leaves the recorded loss in place, so the gate still holds when the node is
  // tapped again.
  EXPECT_GT(CommonData::settingsPrefs->RegularTimeOfWrongAns(), 0);
  ASSERT_NE(Dialog("video_w_effect"), nullptr);
  CloseDialogs();  // the offer card goes with the rest
  CommonData::dbUser->SetCoins(100);
  TapWorld(Node(12));
  game.Frames(2);
  Tap("general_dialog", "buttons/green_button");
  EXPECT_TRUE(LevelDialogShown());
  // Paying resets the recorded loss to zero, which ends the wait. The price covers one minute less
  // than the full wait, as the loss was a minute ago.
  EXPECT_EQ(CommonData::settingsPrefs->RegularTimeOfWrongAns(), 0);
  EXPECT_FLOAT_EQ(CommonData::dbUser->Coins(), 100 - WaitingGate::SkipPrice(wait - 1));
}

}  // namespace
}  // namespace lex::map_testing
