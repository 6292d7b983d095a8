/*
 * Checks what the game's events send to analytics and to two attribution services, and when they
 * are held back. The fixture installs a recording sink as the analytics service; each test calls
 * the static EventController and then reads the events, screens and attribution entries the sink
 * kept. The outcome is steered through shared CommonData state: the player, the level being played
 * and the backendConnected flag. That state has to be set before the event call, because a dropped
 * event isn't sent later.
 */
#include <gtest/gtest.h>

#include "player/cloud_fixture.h"
#include "player/settings_db.h"
#include "social/event_controller.h"
#include "social/recording_sinks.h"

namespace lex {
namespace {

using testing_support::RecordingSinks;

class EventControllerTest : public testing_support::CloudFixture {
 protected:
  // The sink's ownership moves to Analytics, so the raw pointer is taken before the move. It is
  // valid for as long as that sink stays installed.
  EventControllerTest() {
    auto recording = std::make_unique<RecordingSinks>();
    sinks = recording.get();
    platform::Analytics::Install(std::move(recording));
  }
  RecordingSinks* sinks = nullptr;
};

// Six calls are made and three reach attribution: registration, tutorial and level. Levels count
// from zero inside the game and from one in reports, so level 11 goes out as 12. The level played
// equals the player's current level, which keeps this from being a replay.
TEST_F(EventControllerTest, BeforeTheServicesConnectOnlyAttributionEventsGoOut) {
  SignIn()->SetCurrentLevel(11);
  CommonData::currLevelPlaying = 11;
  EventController::NewRegisterEvent("Anonymous");
  EventController::TutorialCompleteEvent();
  EventController::LogLevelStart();
  EventController::LogLevelComplete(12.5f);
  EventController::UseClueEvent("coins");
  EventController::SetCurrScreen("Maps");
  EXPECT_TRUE(sinks->events.empty());
  EXPECT_TRUE(sinks->screens.empty());
  ASSERT_EQ(sinks->attributionA.size(), 3u);
  EXPECT_EQ(sinks->attributionA[0].fields.at("referral_source"), "Anonymous");
  EXPECT_EQ(sinks->attributionA[2].name, "Level_12");
  ASSERT_EQ(sinks->attributionB.size(), 3u);
  EXPECT_EQ(sinks->attributionB[0].first, "af_complete_registration");
  EXPECT_EQ(sinks->attributionB[1].second.at("af_success"), "true");
  EXPECT_EQ(sinks->attributionB[2].second.at("af_level"), "12");
}

// A second passes before the level starts, so a time measured from the beginning of the test would
// be 31 and fall outside the tolerance around 30. The 7 passed in is the coins earned, not a
// duration.
TEST_F(EventControllerTest, AConnectedLevelIsTimedFromItsStart) {
  SignIn()->SetCurrentLevel(4);
  CommonData::currLevelPlaying = 4;
  CommonData::backendConnected = true;
  game.Seconds(1);
  EventController::LogLevelStart();
  game.Seconds(30);
  EventController::LogLevelComplete(7);
  ASSERT_EQ(sinks->events.size(), 2u);
  EXPECT_EQ(sinks->events[0].first, "level_start");
  EXPECT_EQ(std::get<long long>(sinks->Param("level_end", "level_num")), 5);
  EXPECT_NEAR(std::get<double>(sinks->Param("level_end", "complete_time")), 30, 0.1);
  EXPECT_EQ(std::get<double>(sinks->Param("level_end", "coins_earned")), 7.0);
  EXPECT_EQ(std::get<std::string>(sinks->Param("level_end", "user_id")), "u1");
}

// Playing level 3 while the current level is 9 is a replay. The backend is connected, so the level
// comparison is what holds the events back, for attribution too.
TEST_F(EventControllerTest, AReplayedLevelSendsNoLevelEvents) {
  SignIn()->SetCurrentLevel(9);
  CommonData::currLevelPlaying = 3;
  CommonData::backendConnected = true;
  EventController::LogLevelStart();
  EventController::FailedTimeLevel();
  EventController::LogLevelComplete(5);
  EXPECT_TRUE(sinks->events.empty());
  EXPECT_TRUE(sinks->attributionA.empty());
  EXPECT_TRUE(sinks->attributionB.empty());
}

// The spin is used before it is logged: 2 spins granted minus 1 leaves 1, and the total is 1.
// Logging first would report the state before the spin.
TEST_F(EventControllerTest, TheFirstSpinReportsTheRecordAfterTheSpinWasUsed) {
  CommonData::backendConnected = true;
  SignIn();
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  UserFortuneData::ChangeFortuneSpin(2);
  ASSERT_TRUE(UserFortuneData::UseSpinCurrency());
  EventController::LogFortuneSpin();
  EXPECT_EQ(std::get<long long>(sinks->Param("fortune_spin", "fortune_spins_left")), 1);
  EXPECT_EQ(std::get<long long>(sinks->Param("fortune_spin", "fortune_total_spins")), 1);
  EXPECT_EQ(std::get<std::string>(sinks->Param("fortune_spin", "is_piggy_broke")), "False");
  EventController::WinPiggyCoins(250);
  EXPECT_EQ(std::get<long long>(sinks->Param("fortune_win_coins", "last_piggy_coins_result")), 250);
}

// Each of the first three calls lacks a different record. After signing in, the clue event is the
// single entry in events, and the screen change goes to its own list.
TEST_F(EventControllerTest, EventsWhoseGateFailsAreDroppedNotKept) {
  CommonData::backendConnected = true;
  EventController::UseClueEvent("video");  // no player record
  EventController::LogBrainLevelUp();      // no brain record
  EventController::LogFortuneSpin();       // no settings
  EXPECT_TRUE(sinks->events.empty());
  SignIn();
  EventController::UseClueEvent("video");
  EventController::SetCurrScreen("brain_dialog");
  EXPECT_EQ(sinks->events.size(), 1u);  // nothing earlier comes back
  EXPECT_EQ(sinks->attributionB.at(0).second.at("purchase_method"), "video");
  EXPECT_EQ(sinks->screens, (std::vector<std::string>{"brain_dialog"}));
}

// Analytics gets the score as a number, while both attribution services get texts, along with the
// highest possible rating.
TEST_F(EventControllerTest, RatingsReachAllThreeServices) {
  CommonData::backendConnected = true;
  SignIn();
  EventController::LogRatingScore(4);
  EXPECT_EQ(std::get<long long>(sinks->Param("dialog_rating_score", "rating_score")), 4);
  EXPECT_EQ(sinks->attributionA.at(0).fields.at("rating_value"), "4");
  EXPECT_EQ(sinks->attributionA.at(0).fields.at("max_rating"), "5");
  EXPECT_EQ(sinks->attributionB.at(0).second.at("af_max_rating_value"), "5");
}

}  // namespace
}  // namespace lex
