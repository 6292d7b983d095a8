// The daily level behind its button and calendar, and the VIP levels of the laboratory.
#include "map_test_support.h"

#include "map/daily_level_controller.h"
#include "map/map_dialogs.h"
#include "map/vip_level.h"
#include "map/waiting_gate.h"
#include "platform/connectivity.h"
#include "player/time_handler.h"
#include "support/installed_facility.h"
#include "ui/text_format.h"

namespace lex::map_testing {
namespace {

// Stands in for the connectivity monitor and reports a connection. A test that installs it through
// testing_support::Installed is online for as long as that object lives, and the offline test
// below leaves it out.
class Online : public platform::ConnectivityMonitor {
 public:
  bool IsConnected() const override { return true; }
};

// Fixture for levels reached from the map but not on its path. OnMap gives the catalogue three
// daily and three VIP levels, so a stored number of 3 is one past the end of either list.
class SideLevels : public MapTest {
 protected:
  // The side levels go in before the player and the map, so they are there when the map is built.
  // They are appended without clearing, so a second call in one test would leave six of each.
  void OnMap(int level) {
    Catalogue(120);
    LevelController& levels = *LevelController::instance;
    for (int i = 0; i < 3; ++i) {
      levels.dailyLevels.push_back(SimpleLevel());
      levels.dailyLevels.back()->isDailyLevel = true;
      levels.vipLevels.push_back(SimpleLevel());
      levels.vipLevels.back()->isVIP = true;
    }
    Player(level);
    ShowMap();
    CloseDialogs();
  }
  // Server time now, as the time handler answers it without asking the network.
  void ServerTimeIs(double ms) {
    auto* clock = TimeHandler::instance.get();
    clock->timeFromDB = ms;
    // The saved moment goes with the server time: stamping it with the present makes the given
    // time count from now.
    clock->lastSavedTime = static_cast<float>(game.runtime.RealtimeSinceStartup());
  }
  // Gives a readable placeholder when no general dialog is open, so a failed comparison prints
  // text instead of dereferencing null.
  std::string NewestText() {
    engine::SceneObject* dialog = Dialog("general_dialog");
    return dialog ? TextOf(dialog->Find("desc_text")) : "<no dialog>";
  }
  DailyLevelController& daily() { return *DailyLevelController::instance; }
  VIPLevel& laboratory() { return *map().GetVIPIsland()->Find("tap_area")->GetComponent<VIPLevel>(); }
};

TEST_F(SideLevels, TheDailyButtonCountsDownHoursAndMinutesUnpadded) {
  using namespace std::chrono;
  // The countdown runs from 24 hours: 24:00 less 18:57 leaves 5 h 3 min, written "5:3". In the
  // last case 30 seconds remain, and they are dropped to give "0:0".
  EXPECT_EQ(DailyLevelController::CountdownText(hours(18) + minutes(57)), "5:3");
  EXPECT_EQ(DailyLevelController::CountdownText(TimeSpan(0)), "24:0");
  EXPECT_EQ(DailyLevelController::CountdownText(hours(23) + minutes(59) + seconds(30)), "0:0");
}

TEST_F(SideLevels, TheCalendarMarksTodayByTheDailyLevelNumber) {
  // Days run from 1 to 30 and start over: 31 gives 1 and 60 gives 30. Zero falls on 30, the day
  // before 1.
  for (auto [number, day] : {std::pair{1, 1}, {30, 30}, {31, 1}, {60, 30}, {0, 30}})
    EXPECT_EQ(MapDialogs::CalendarDay(number), day) << number;
}

TEST_F(SideLevels, TheDailyLevelOpensFromLevelEightThroughTheCalendar) {
  // One level short of the required eight, so the refusal names 8.
  OnMap(7);
  testing_support::Installed<platform::Connectivity, Online> online;
  daily().DailyButton();
  game.Frames(2);
  EXPECT_EQ(NewestText(), L("NOT_ENOUGH_LEVEL") + " 8");
  EXPECT_FALSE(DialogController::instance->blackList.size() > 1);  // the loading dialog has closed
  CloseDialogs();
  // The stored level is zero-based: 7 means the player is on level 8, the first that may enter.
  CommonData::dbUser->SetCurrentLevel(7);
  // The daily number is zero-based too, so 1 makes day_2 the current day, and the second of the
  // three daily levels exists to be played.
  CommonData::dbUser->SetDailyLevelNum(1);
  daily().DailyButton();
  game.Seconds(0.7);
  engine::SceneObject* calendar = Dialog("daily_calender");
  ASSERT_NE(calendar, nullptr);
  engine::SceneObject* today = calendar->Find("calendar/days_container/day_2");
  EXPECT_TRUE(today->Find("curr_level")->ActiveSelf());
  // Set just before the click, because the start time is taken from this clock. The check below
  // allows 2000 ms, which covers the 1.4 s of play that follows.
  ServerTimeIs(5e12);
  today->GetComponent<engine::Button>()->Click();
  game.Seconds(1.4);
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::BoardCanvas);
  EXPECT_NEAR(CommonData::dbUser->DailyLevelTime(), 5e12, 2000);  // the start is recorded
}

TEST_F(SideLevels, PastTheLastDailyLevelTheCalendarSaysThereAreNoMore) {
  OnMap(20);
  testing_support::Installed<platform::Connectivity, Online> online;
  // Indices 0 to 2 are filled, so 3 has no level. The calendar still opens, and day_4 is the one
  // to press.
  CommonData::dbUser->SetDailyLevelNum(3);
  daily().DailyButton();
  game.Seconds(0.7);
  ASSERT_NE(Dialog("daily_calender"), nullptr);
  Dialog("daily_calender")->Find("calendar/days_container/day_4")->GetComponent<engine::Button>()->Click();
  game.Seconds(1);
  EXPECT_EQ(NewestText(), L("NO_LEVELS"));
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::Maps);
}

TEST_F(SideLevels, PressedOfflineTheDailyButtonSaysSoInsteadOfWaitingForever) {
  OnMap(20);
  daily().DailyButton();
  game.Frames(2);
  EXPECT_EQ(NewestText(), L("NO_INTERNET"));
  // Runs past the longest wait for an answer, so a loading dialog still up by then would be one
  // that never closes.
  game.Seconds(DailyLevelController::kAnswerWaitSeconds + 1);
  EXPECT_EQ(Dialog("loading_dialog"), nullptr);
}

TEST_F(SideLevels, WhileTheDailyLevelWaitsTheButtonCannotBePressedAndShowsTheTimeLeft) {
  OnMap(20);
  testing_support::Installed<platform::Connectivity, Online> online;
  ServerTimeIs(100 * 3600 * 1000.0);
  // The start lies 18 h 57 min before the server's 100 h, which leaves 5 h 3 min of the 24.
  CommonData::dbUser->SetDailyLevelTime((100 * 3600 - (18 * 3600 + 57 * 60)) * 1000.0);
  daily().SetDailyTime();
  game.Frames(2);
  engine::SceneObject* button = daily().dailyButton.get();
  EXPECT_FALSE(button->GetComponent<engine::Button>()->interactable);
  EXPECT_EQ(TextOf(button->Find("time_text")), "5:3");
  EXPECT_TRUE(button->Find("time_text_bg")->ActiveSelf());
  // A start time of zero means no wait is running, so the button works again and both the text and
  // its plate go.
  CommonData::dbUser->SetDailyLevelTime(0);
  daily().SetDailyTime();
  game.Frames(2);
  EXPECT_TRUE(button->GetComponent<engine::Button>()->interactable);
  EXPECT_EQ(TextOf(button->Find("time_text")), "");
  EXPECT_FALSE(button->Find("time_text_bg")->ActiveSelf()) << "an empty plate under the button";
}

TEST_F(SideLevels, TheHostIntroducesTheVIPFloorsAtFixedPoints) {
  struct Case {
    int floor;
    std::vector<const char*> texts;
    std::vector<bool> happy;
    bool sound;
  };
  // Floors are zero-based: 9, 16 and 19 use texts numbered one higher, while floor 1 uses
  // ZOREL_VIP_3. Each text has its own happy flag at the same position. Floor 5 has no words, yet
  // its sound flag stays true.
  for (const Case& c : {Case{0, {"ZOREL_VIP_0", "ZOREL_VIP_01"}, {true, false}, true}, Case{1, {"ZOREL_VIP_3"}, {true}, true},
                        Case{9, {"ZOREL_VIP_10"}, {false}, false}, Case{16, {"ZOREL_VIP_17"}, {true}, true},
                        Case{19, {"ZOREL_VIP_20"}, {false}, true}, Case{5, {}, {}, true}}) {
    VIPLevel::HostWords words = VIPLevel::HostWordsFor(c.floor);
    EXPECT_EQ(words.texts, c.texts) << c.floor;
    EXPECT_EQ(words.happy, c.happy) << c.floor;
    EXPECT_EQ(words.sound, c.sound) << c.floor;
  }
}

TEST_F(SideLevels, TheLaboratoryIsForVIPPlayersAndOpensItsNextFloorAfterAConfirmation) {
  OnMap(20);
  laboratory().OnMapTap();
  EXPECT_EQ(NewestText(), FormatText(L("NO_VIP"), {L("VIP")}));
  CloseDialogs();
  CommonData::dbUser->SetIsVIP(true);
  // Two floors are done, so the dialog offers floor 3, the last one in the catalogue.
  CommonData::dbUser->SetVIPLevelNum(2);
  laboratory().OnMapTap();
  EXPECT_EQ(NewestText(), FormatText(L("START_VIP_LEVEL"), {"3", L("THE_LABORATORY")}));
  Tap("general_dialog", "buttons/green_button");
  game.Seconds(0.7);
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::BoardCanvas);
}

TEST_F(SideLevels, AfterAVIPTimeOutTheWaitHoldsUntilPaidAndMissingCoinsKeepItShut) {
  OnMap(101);
  CommonData::dbUser->SetIsVIP(true);
  CommonData::dbUser->SetVIPLevelNum(2);
  EXPECT_EQ(WaitingGate::WaitMinutes(Prices::WAIT_MIN_VIP_Q, 100), 15);
  ServerTimeIs(1e9);
  // The wrong answer came 60,000 ms before the server's present, so one of the 15 minutes has
  // passed.
  CommonData::settingsPrefs->SetVIPTimeOfWrongAns(1e9 - 60'000);
  // Two coins are less than 3, the price WaitingGate::SkipPrice gives even for zero minutes.
  CommonData::dbUser->SetCoins(2);
  laboratory().OnMapTap();
  // This press confirms the floor and leads to the waiting offer; the later press on the same
  // button tries to pay.
  Tap("general_dialog", "buttons/green_button");
  game.Seconds(2.1);
  const std::string offer = NewestText();
  // A wait of floor(5 + 0.1 x 101) = 15 minutes.
  const std::string pattern = L("ZOREL_TIME_WAIT");
  // Only the text before the second placeholder is compared, since the time left after it moves
  // with the clock. Searching backwards from position 0 makes this a prefix test.
  EXPECT_EQ(offer.rfind(FormatText(pattern.substr(0, pattern.find("{1}")), {"15"}), 0), 0u) << offer;
  Tap("general_dialog", "buttons/green_button");
  game.Seconds(0.7);
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::Maps);
  // The recorded time survives the failed payment, so the wait still stands.
  EXPECT_GT(CommonData::settingsPrefs->VIPTimeOfWrongAns(), 0);
}

TEST_F(SideLevels, WhenEveryVIPFloorIsPlayedTheBuildingGoesAndTheLaboratorySaysSo) {
  OnMap(20);
  CommonData::dbUser->SetIsVIP(true);
  CommonData::dbUser->SetVIPLevelNum(3);
  // The map was built before the player became a VIP, so the path is calculated again to take in
  // the new record.
  map().StartCoroutine(map().CalculateLevelPathIE(true));
  game.Frames(2);
  engine::SceneObject* vip = map().GetVIPIsland();
  EXPECT_FALSE(vip->Find("player_data")->ActiveSelf());
  EXPECT_EQ(vip->Find("items/zorel_building_container"), nullptr);
  EXPECT_EQ(vip->Find("cover"), nullptr);
  laboratory().OnMapTap();
  EXPECT_EQ(NewestText(), L("NO_LEVELS"));
}

TEST_F(SideLevels, TheLaboratoryShowsAVIPPlayersFloorAndOthersItsSign) {
  OnMap(20);
  engine::SceneObject* vip = map().GetVIPIsland();
  EXPECT_TRUE(vip->Find("cover/vip_text_obj")->ActiveSelf());
  EXPECT_EQ(TextOf(vip->Find("cover/vip_text_obj/vip_island_name")), L("THE_LABORATORY"));
  EXPECT_FALSE(vip->Find("player_data")->ActiveSelf());
  CommonData::dbUser->SetIsVIP(true);
  CommonData::dbUser->SetVIPLevelNum(1);
  // Refreshes the island alone, without recalculating the path. The stored 1 then reads as floor 2
  // of the 3 that OnMap added.
  map().SetVIPIsland();
  EXPECT_FALSE(vip->Find("cover/vip_text_obj")->ActiveSelf());
  EXPECT_TRUE(vip->Find("player_data")->ActiveSelf());
  EXPECT_EQ(TextOf(vip->Find("player_data/current_level")), "2/3");
}

}  // namespace
}  // namespace lex::map_testing
