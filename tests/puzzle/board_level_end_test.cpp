// The end of a level: the timer of timed levels, losing and quitting them, winning and replaying,
// and what follows on the map.
#include "puzzle/board_test_support.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class LevelEnd : public BoardTest {
 protected:
  LevelPtr Timed(float seconds) {
    auto level = MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "ZZZG"});
    level->timeLimit = seconds;
    return level;
  }
  float Coins() { return CommonData::dbUser->Coins(); }
  std::string TimeText() { return TextOf(Find("BoardSafe/bottom_container/time_container/time_text")); }
  // A touch on the board away from the tiles: it puts the start banner away.
  void TouchBoard() {
    engine::Vec2 point = ScreenPoint(Find("BoardSafe/level_title_text"));
    game.runtime.Input().PointerDown(point);
    game.runtime.Input().PointerUp(point);
    game.Frames(1);
  }
};

}  // namespace

TEST_F(LevelEnd, RunningOutOfTimeLosesTheLevelStartsTheWaitAndRemindsThePlayer) {
  SetPlayer(40);
  Organize(Timed(10));
  game.Seconds(3);
  EXPECT_EQ(TimeText(), "10.0 " + L("SECONDS"));  // the clock waits while the start banner shows
  ASSERT_TRUE(LevelPlayDialogs::IsLevelBannerUp());
  TouchBoard();  // the first touch puts the banner away and starts the clock
  EXPECT_FALSE(LevelPlayDialogs::IsLevelBannerUp());
  game.Seconds(4);
  EXPECT_EQ(TimeText(), "6.0 " + L("SECONDS"));
  game.Seconds(6.5);
  EXPECT_FLOAT_EQ(board().startTime, -1);
  EXPECT_TRUE(Shows(L("ZOREL_LOSE_TIME1")) || Shows(L("ZOREL_LOSE_TIME2")) || Shows(L("ZOREL_LOSE_TIME3")));
  EXPECT_EQ(CommonData::settingsPrefs->QuestionWrongTimes(), 1);
  Tap("general_dialog", "buttons/green_button");  // the host's confirm goes back to the map
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::Maps);
  // Level 40 with the default waiting values: floor(1 + 0.1 * 40) = 5 minutes.
  ASSERT_EQ(scheduler->Pending().size(), 1u);
  EXPECT_DOUBLE_EQ(scheduler->Pending()[0].dueUnixSeconds, 5 * 60);
  EXPECT_EQ(scheduler->Pending()[0].content.categoryId, "notifications.words.levelavailable");
  EXPECT_FLOAT_EQ(Coins(), 100);
}

TEST_F(LevelEnd, QuittingATimedLevelLosesItWithoutCountingAFailure) {
  SetPlayer(40);
  Organize(Timed(30));
  board().PlayerHadQuitTimeStage();
  EXPECT_FLOAT_EQ(board().startTime, -1);
  EXPECT_TRUE(Shows(L("ZOREL_LEFT_TIMED_LEVEL")));  // told that they left, not that the time ran out
  EXPECT_FALSE(Shows(L("ZOREL_LOSE_TIME1")) || Shows(L("ZOREL_LOSE_TIME2")) || Shows(L("ZOREL_LOSE_TIME3")));
  EXPECT_EQ(CommonData::settingsPrefs->QuestionWrongTimes(), 0);
  EXPECT_EQ(scheduler->Pending().size(), 1u);  // the waiting gate still starts
}

TEST_F(LevelEnd, TheBackKeyDuringATimedLevelAsksAndLeavingLosesItOnTheWayToTheMap) {
  SetPlayer(40);
  Organize(Timed(30));
  ScreenController::currScreen = ScreenController::Screens::BoardCanvas;
  game.runtime.Input().BackKey();
  game.Frames(1);
  EXPECT_TRUE(Shows(L("SURE_LEAVE_TIMED_LEVEL")));
  EXPECT_EQ(scheduler->Pending().size(), 0u);  // nothing is lost while the player is asked
  Tap("general_dialog", "buttons/red_button");
  game.Frames(1);
  EXPECT_FLOAT_EQ(board().startTime, -1);
  EXPECT_TRUE(Shows(L("ZOREL_LEFT_TIMED_LEVEL")));
  EXPECT_EQ(scheduler->Pending().size(), 1u);  // the waiting gate of a lost level
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::Maps);
}

TEST_F(LevelEnd, EveryThirdFailureOffersTwentyCoinsWhenTheRemoteSwitchAllows) {
  SetPlayer(40);
  Prices::HELP_IF_WRONG_3_TIMES = true;
  for (int failure = 1; failure <= 3; ++failure) {
    Organize(Timed(5));
    game.Seconds(6 + 5.2);  // the banner's six seconds, then the limit
    EXPECT_EQ(CommonData::settingsPrefs->QuestionWrongTimes(), failure);
    EXPECT_EQ(Shows(FormatText(L("FAILURE_IN_ROW"), {"20"})), failure == 3);
    if (failure < 3) Tap("general_dialog", "buttons/green_button");
    game.Seconds(1.2);
  }
  Tap("general_dialog", "buttons/green_button");  // the newest: the help offer
  EXPECT_FLOAT_EQ(Coins(), 120);
  Prices::HELP_IF_WRONG_3_TIMES = false;
}

TEST_F(LevelEnd, LosingADailyOrAReplayedLevelStartsNoWait) {
  SetPlayer(40);
  CommonData::currLevelPlaying = 12;
  Organize(Timed(5));
  game.Seconds(5.2);
  EXPECT_TRUE(scheduler->Pending().empty());
  EXPECT_EQ(CommonData::settingsPrefs->QuestionWrongTimes(), 0);
}

TEST_F(LevelEnd, WinningAFirstPlayAdvancesTheRecordAndPaysTheStreak) {
  SetPlayer(20);
  LevelController::instance->levels.assign(30, Timed(60));
  OthersTimeOn(20);
  Organize(Timed(60));
  board().LevelFinished(7);
  EXPECT_FLOAT_EQ(board().startTime, -1);
  // ceil(0.015 * 20) + 2 * min(7, 5)
  EXPECT_FLOAT_EQ(Coins(), 100 + 1 + 10);
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 20);
  EXPECT_EQ(LevelAPI::levelLeaderboardLocal[20].size(), 2u);  // the time goes to the level's board
  game.Seconds(1.5);
  ASSERT_NE(Dialog("levelCompleteDialog"), nullptr);
  EXPECT_EQ(TextOf(Dialog("levelCompleteDialog")->Find("coin_container/coin_text")), "11");
  Tap("levelCompleteDialog", "enter_button");
  game.Seconds(1.5);  // back on the map
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::Maps);
  EXPECT_TRUE(Called("PathCreator.UpdateMapLevel"));
  EXPECT_TRUE(CommonData::settingsPrefs->GetUserBrainData().has_value());
}

TEST_F(LevelEnd, AReplayPaysNothingKeepsTheRecordButStillShowsTheEndDialog) {
  SetPlayer(20);
  CommonData::currLevelPlaying = 4;
  OthersTimeOn(5);
  Organize(MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}));
  board().LevelFinished(3);
  EXPECT_FLOAT_EQ(Coins(), 100);
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 19);
  EXPECT_EQ(LevelAPI::levelLeaderboardLocal[5].size(), 1u);
  game.Seconds(3);
  ASSERT_NE(Dialog("levelCompleteDialog"), nullptr);
  EXPECT_EQ(TextOf(Dialog("levelCompleteDialog")->Find("coin_container/coin_text")), "0");
  Tap("levelCompleteDialog", "enter_button");
  game.Seconds(1.5);
  EXPECT_FALSE(CommonData::settingsPrefs->GetUserBrainData().has_value());
}

TEST_F(LevelEnd, TheLastTutorialLevelPaysNothingAndTheNextOneBringsAFreeSpin) {
  SetPlayer(Prices::TUTORIAL_END_LEVEL);
  Organize(MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}));
  board().LevelFinished(1);
  EXPECT_FLOAT_EQ(Coins(), 100);
  game.Seconds(3);
  Tap("levelCompleteDialog", "enter_button");
  game.Seconds(1.5);
  ASSERT_TRUE(Shows(L("YOU_WON_SPIN")));
  Tap("spin_w_effect", "button_container/buy_button");
  EXPECT_EQ(CommonData::settingsPrefs->GetUserFortuneData().FortuneSpins(), 1);
}

TEST_F(LevelEnd, TheInterstitialWaitsForItsLevelAndThenComesEveryFewLevels) {
  struct Case {
    int level;  // one-based, before the win
    bool shown;
  } cases[] = {{8, false}, {9, false}, {12, true}, {13, false}};  // defaults: after level 9, every 4th
  for (const Case& c : cases) {
    int before = adverts->interstitials;
    // After the win the record's level index is `level`; the level number shown is level + 1.
    SetPlayer(c.level);
    Organize(MakeLevel(LevelType::Riddle, {"CAT"}, {"CAT"}));
    board().LevelFinished(1);
    game.Seconds(3);
    EXPECT_EQ(adverts->interstitials - before, c.shown ? 1 : 0) << c.level;
    Tap("levelCompleteDialog", "enter_button");
    game.Seconds(1.5);
  }
}

TEST_F(LevelEnd, DailyLevelsAskFirstThenTimeAndPayByTheTimeLeft) {
  auto daily = Timed(100);
  daily->isDailyLevel = true;
  Organize(daily);
  EXPECT_FALSE(Item(BoardUI::BoardItems::ScreenContainer)->ActiveSelf());
  EXPECT_TRUE(Shows(L("TIME_LEVEL_TUTORIAL")));
  EXPECT_FLOAT_EQ(board().startTime, -1);
  Tap("general_dialog", "buttons/green_button");  // first daily level ever: the explanation
  Tap("general_dialog", "buttons/green_button");  // the start dialog
  EXPECT_TRUE(Item(BoardUI::BoardItems::ScreenContainer)->ActiveSelf());
  EXPECT_GT(board().startTime, -1);
  EXPECT_EQ(CommonData::dbUser->DailyLevelNum(), 1);  // timed: advanced when the timer starts
  game.Seconds(25);
  board().LevelFinished(1);
  // The second daily level pays 15 + 0.2 * 15 * 2 = 21 coins in full; three quarters of the
  // time left: 15.75, truncated.
  EXPECT_FLOAT_EQ(Coins(), 100 + 15);
  EXPECT_EQ(CommonData::dbUser->DailyLevelNum(), 1);
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 8);
}

TEST_F(LevelEnd, TheDailyRewardGrowsWithTheDailyLevelAndShrinksWithTheTimeUsed) {
  struct Case {
    int dailyLevelNum;
    float timeLeft;  // the fraction of the time limit
    int coins;
  };
  // (15 + 0.2 * 15 * (dailyLevelNum + 1)) * timeLeft, truncated.
  const Case cases[] = {{0, 1, 18}, {1, 1, 21}, {1, 0.75f, 15}, {1, 0.1f, 2}, {4, 0.5f, 15}, {9, 0.5f, 22}, {1, 0.01f, 0}};
  for (const Case& c : cases) {
    CommonData::dbUser->SetDailyLevelNum(c.dailyLevelNum);
    EXPECT_EQ(board().GetCoinsBasedOnTime(c.timeLeft), c.coins) << c.dailyLevelNum << " at " << c.timeLeft;
  }
}
