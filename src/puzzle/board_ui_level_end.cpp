// The timer of timed levels, the end of won and lost levels, and the coin rewards.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "ui/screen_controller.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "platform/sound_player.h"
#include "player/prices.h"
#include "puzzle/board_pending.h"
#include "social/social_dialogs.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "puzzle/level_play_dialogs.h"
#include "puzzle/level_rewards.h"
#include "puzzle/player_progress.h"
#include "ui/text_format.h"
#include "puzzle/tutorial_controller.h"
#include "puzzle/level_api.h"
#include "offers/ads_controller.h"
#include "player/player_api.h"
#include "player/settings_prefs.h"
#include "player/time_handler.h"
#include "player/user_fortune_data.h"
#include "social/event_controller.h"
#include "player/notifications_utils.h"
#include "ui/camera_shake.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "engine/world/camera.h"

namespace lex {

namespace {

namespace pending = board_pending;

// Null while no controller exists, so the callers here test it before opening a dialog.
DialogController* Dialogs() { return DialogController::instance.get(); }

void OpenZorelDialog(const std::string& textID, bool isHappy, std::function<void()> greenCallback = nullptr) {
  if (Dialogs()) Dialogs()->OpenZorelDialog(textID, isHappy, std::move(greenCallback));
}

// The free-spin card: one spin, and what taking it does.
void SpinGift(const std::string& text, std::function<void()> take) {
  if (Dialogs())
    Dialogs()->PromotionDialog(TextUtils::GetLocalText("YOU_WON_SPIN"), Dialogs()->spinEffects, text, 1, std::nullopt,
                               std::nullopt, std::nullopt, TextUtils::GetLocalText("GET"), std::move(take));
}

// Walks from the runtime to its main camera and gives null as soon as one link is missing, so
// callers must test the result.
CameraShake* MainCameraShake() {
  engine::Runtime* runtime = engine::Runtime::Current();
  engine::Camera* camera = runtime ? runtime->MainCamera() : nullptr;
  return camera ? camera->Object()->GetComponent<CameraShake>() : nullptr;
}

void GoToMap(std::function<void()> callback = nullptr) {
  if (ScreenController::instance) ScreenController::instance->GoToMap(std::move(callback));
}

// EndLevelDialogIE starts this sound just before its dialog opens, and the callbacks passed to
// that dialog stop it here before moving on.
void StopExtraWin() {
  auto& sound = platform::Sound::Get();
  if (sound.IsPlaying("ExtraWin")) sound.Stop("ExtraWin");
}

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

int CurrentLevelIndex() { return RecordCurrentLevel(); }

}  // namespace

void BoardUI::Update() {
  if (!currLevel) return;
  const float now = Now();
  // The banner lies over the grid, never over the question, and lets touches through: the
  // first touch puts it away and goes on to the tile under it.
  engine::Runtime* runtime = Object()->OwnerRuntime();
  if (runtime && runtime->Input().PointerWentDown()) LevelPlayDialogs::CloseLevelBanner();
  // The clock of a timed level starts once the start banner has gone, so the whole limit is
  // left for the question and the grid.
  if (timerWaitsForBanner_ && !LevelPlayDialogs::IsLevelBannerUp()) {
    timerWaitsForBanner_ = false;
    // Set before the countdown below runs, so the first frame of the clock shows the full limit.
    startTime = now;
  }
  // A startTime of -1 means no clock is running. TimeOver puts it back to -1, so an expired clock
  // ends the level once and not again on the next frame.
  if (startTime > -1) {
    float timeLeft = currLevel->timeLimit - (now - startTime);
    TextUtils::SetText(timeLeftText.get(), GetTimeLeftString(timeLeft));
    if (timeLeft <= 0) TimeOver(false, [] { GoToMap(); }, true, false);
  }
  // Shakes the hint button when more than 40 seconds have passed since hintShakeTime, then
  // restarts the count from now.
  if (now - hintShakeTime > 40) {
    ShakeHintButton();
    hintShakeTime = now;
  }
}

// Shows one decimal and stops at zero: 12.34 gives "12.3" and -0.2 gives "0.0", each followed by
// the localized word for seconds.
std::string BoardUI::GetTimeLeftString(float timeLeft) const {
  char number[32];
  std::snprintf(number, sizeof number, "%.1f", std::max(timeLeft, 0.0f));
  return std::string(number) + " " + Localized("SECONDS");
}

// The share of the time limit still left, used to scale a timed reward. At least one second is
// always credited: with a limit of 60, 45 seconds played gives 15/60 = 0.25, and 60 or more gives
// 1/60. The clamp keeps a limit below one second from giving more than 1. It reads startTime, so
// it has to be called before TimeOver clears it.
float BoardUI::ResetTime() const {
  if (!currLevel || currLevel->timeLimit <= 0) return 0;
  float elapsed = Now() - startTime;
  float left = std::max(currLevel->timeLimit - elapsed, 1.0f);
  return std::clamp(left / currLevel->timeLimit, 0.0f, 1.0f);
}

// Picks one of the three texts with equal chance. The generator is static, so it is seeded once
// and carries on between calls.
std::string BoardUI::GenerateLoseTextID() {
  static const char* lines[] = {"ZOREL_LOSE_TIME1", "ZOREL_LOSE_TIME2", "ZOREL_LOSE_TIME3"};
  static std::mt19937 random{std::random_device{}()};
  return lines[std::uniform_int_distribution<int>(0, 2)(random)];
}

// Stops the clock first, whatever the outcome. A win then only shows its dialog or runs the
// callback; a loss also records the failure according to the kind of level. hasQuit matters for
// losses only.
void BoardUI::TimeOver(bool success, std::function<void()> callback, bool showWinDialog, bool hasQuit) {
  startTime = -1;
  if (success) {
    // The caller shows its own end dialog in this case, so neither the sound nor the success
    // dialog is wanted here.
    if (!showWinDialog) {
      if (callback) callback();
      return;
    }
    platform::Sound::Get().Play("LevelComplete");
    if (Dialogs())
      Dialogs()->SuccessDialog(Localized("WOW_TITLE"), Localized("WELL_DONE") + " \n  " + Localized("TIME_LEVEL_FINISHED"),
                               std::move(callback));
    return;
  }

  // A player who left the level is told so, not that the time ran out.
  OpenZorelDialog(hasQuit ? "ZOREL_LEFT_TIMED_LEVEL" : GenerateLoseTextID(), true, std::move(callback));
  // VIP levels keep their own time of failure and take no part in the failure count, the help or
  // the notification below. A time that is not above zero is not stored.
  if (isVIPLevel()) {
    TimeHandler::GetTime([](double now) {
      if (now > 0 && CommonData::settingsPrefs) CommonData::settingsPrefs->SetVIPTimeOfWrongAns(now);
    });
    return;
  }
  // Losing a daily level or a replayed one leaves no record behind.
  if (isDailyStage() || isReplayingLevel()) return;

  SettingsPrefs* settings = CommonData::settingsPrefs.get();
  // Only a real loss counts, not leaving the level. The raised count is stored before the test
  // below reads it, so help comes on the 3rd, 6th and 9th failure. LevelFinished sets the count
  // back to 0 when a new regular level is won.
  if (CurrentLevelIndex() > 15 && !hasQuit) {
    SocialDialogs::OpenCustomDialog(true);
    if (settings) settings->SetQuestionWrongTimes(settings->QuestionWrongTimes() + 1);
    if (Prices::HELP_IF_WRONG_3_TIMES && settings && settings->QuestionWrongTimes() % 3 == 0) {
      if (Dialogs())
        Dialogs()->GeneralDialog("", FormatText(Localized("FAILURE_IN_ROW"), {"20"}), false,
                                 [] { PlayerAPI::AddCoins(20, true, true); });
    }
  }
  EventController::FailedTimeLevel();
  TimeHandler::GetTime([](double now) {
    if (now > 0 && CommonData::settingsPrefs) CommonData::settingsPrefs->SetRegularTimeOfWrongAns(now);
  });
  if (!settings || !settings->DontShowNotifications()) {
    // The wait grows with the level and is cut to whole minutes. With a base of 5, a multiplier of
    // 0.5 and level 21, 15.5 becomes 15 minutes, passed on as 900000 milliseconds.
    double minutes = std::floor(Prices::WAIT_MIN_Q + Prices::WAIT_TIME_MULTIPLIER * float(LevelController::GetLevel()));
    NotificationsUtils::ScheduleLocalNotification(
        NotificationsUtils::PrepareNotificationContent(Localized("LEVEL_AVAILABLE_TITLE"), Localized("LEVEL_AVAILABLE_DESC"),
                                                       "notifications.words.levelavailable"),
        platform::NotificationRepeat::None, std::nullopt, TimeSpan(minutes * 60 * 1000));
  }
}

// The empty callback means nothing further happens after the dialog. A regular level that is not a
// replay still gets its time of failure and its notification, but no failure is counted.
void BoardUI::PlayerHadQuitTimeStage() { TimeOver(false, [] {}, true, true); }

// Reads currLevel's name, so a level must be set before this is called.
void BoardUI::RefuseLevel(const std::string& problem) {
  // Half a level could never be finished: the player goes back to the map instead.
  Debugy("[board] " + currLevel->name + " cannot be played: " + problem);
  if (Dialogs()) Dialogs()->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), Localized("LEVEL_NOT_PLAYABLE"), true, [] { GoToMap(); });
}

// Also adds the reward to totalCoinsLevelEarned, which the end dialog shows, so call it once for
// each reward given. Replayed and tutorial levels among the regular ones give 0 and leave the
// total alone.
float BoardUI::GetCoinsReward(bool isEndLevel, int inRow) {
  if (isRegularLevel() && (isReplayingLevel() || TutorialController::IsTutorialLevel())) return 0;
  float coins = LevelRewards::GetCoinsReward(isEndLevel, inRow, LevelController::GetLevel());
  totalCoinsLevelEarned += coins;
  return coins;
}

// The daily reward grows in a straight line with the daily level number, is scaled by the
// normalized time left, and loses its fraction. With 100 coins, a multiplier of 0.1 and next at 5,
// the full reward is 150, and half the time left gives 75.
int BoardUI::GetCoinsBasedOnTime(float normalized) const {
  float dailyCoins = static_cast<float>(Prices::DAILY_LEVEL_COINS);
  float next = static_cast<float>(RecordDailyLevelNum() + 1);
  return static_cast<int>((dailyCoins + Prices::DAILY_LEVEL_MULTIPLIER * dailyCoins * next) * normalized);
}

// Ends a won level: saves its time, pays the reward, moves the player's progress on and starts the
// dialogs leading back to the map. The replay and timer states are read at the top, before the
// calls below change progress and stop the clock.
void BoardUI::LevelFinished(int correctAnsInRow) {
  const float levelTime = Now() - levelStartTime;
  const bool replaying = isReplayingLevel();
  const bool timed = isTimeLimited();
  // The callbacks below run after dialogs and map moves, when the board may be gone, so each tests
  // this reference before using it.
  engine::Ref<BoardUI> self(this);

  if (isRegularLevel() && !replaying) {
    bool usedClues = LetterController::instance && LetterController::instance->usedClues;
    // A level won with a clue keeps its time off the leaderboard.
    if (!usedClues) LevelAPI::SaveLevelTimeRemotly(CurrentLevelIndex() + 1, levelTime);
    if (LevelController::GetLevel() == Prices::TUTORIAL_END_LEVEL) EventController::TutorialCompleteEvent();
  }

  if (isDailyStage()) {
    if (timed) {
      // Must come before TimeOver, which clears the startTime that the fraction is worked out
      // from.
      float fraction = ResetTime();
      TimeOver(true, [] { GoToMap(); }, true, false);
      PlayerAPI::AddCoins(static_cast<float>(GetCoinsBasedOnTime(fraction)), true, true);
    } else {
      PlayerAPI::NextDailyLevel();
      float coins = GetCoinsReward(true, 1);
      PlayerAPI::AddCoins(coins, true, true);
      // A time of 0 makes EndLevelDialogIE open the plain success dialog instead of the one that
      // shows the time.
      StartCoroutine(EndLevelDialogIE(coins, 0, [] {
        StopExtraWin();
        GoToMap();
      }));
    }
  } else if (isVIPLevel()) {
    auto followUp = [self] {
      if (self) self->VipFollowUp();
    };
    // Progress moves on before followUp can run, because VipFollowUp picks its dialogs by the new
    // VIP number.
    PlayerAPI::NextVIPLevel();
    if (timed) {
      ResetTime();
      TimeOver(true, followUp, true, false);
      PlayerAPI::AddCoins(GetCoinsReward(true, 1), true, true);
    } else {
      float coins = GetCoinsReward(true, 1);
      PlayerAPI::AddCoins(coins, true, true);
      StartCoroutine(EndLevelDialogIE(coins, 0, [followUp] {
        StopExtraWin();
        followUp();
      }));
    }
  } else {
    if (TutorialController::instance) TutorialController::instance->ShutOffTutorial();
    // Worked out before NextLevel, so the reward is based on the level just won.
    float finalCoins = GetCoinsReward(true, correctAnsInRow);
    if (!replaying) {
      PlayerAPI::AddCoins(finalCoins, true, true);
      EventController::LogLevelComplete(finalCoins);
      PlayerAPI::NextLevel();
      if (CommonData::settingsPrefs) CommonData::settingsPrefs->SetQuestionWrongTimes(0);
    }
    // Chains the end of a regular level: the end dialog, then the update and return to the map,
    // then the map's own dialogs and gifts.
    auto endDialog = [self, finalCoins, levelTime] {
      if (!self) return;
      self->StartCoroutine(self->EndLevelDialogIE(finalCoins, levelTime, [self, levelTime] {
        StopExtraWin();
        if (!self || !LevelController::instance) return;
        LevelController::instance->UpdateAndGoToMap([self, levelTime] {
          if (self) self->StartCoroutine(self->FinishRegularLevelMapIE(levelTime));
        });
      }));
    };
    // With showWinDialog false, TimeOver stops the clock and runs endDialog at once, so a timed
    // level also shows a single dialog.
    if (timed) TimeOver(true, endDialog, false);
    else endDialog();
  }

  LetterController::NewLevelReset();
  // The test for a modulo above zero guards the division and lets a zero turn these ads off. With
  // a modulo of 3, index 6 shows one and index 7 does not.
  if (LevelController::GetLevel() > Prices::ADS_LEVEL_START && Prices::INTERSTITIAL_MODULO > 0 &&
      CurrentLevelIndex() % Prices::INTERSTITIAL_MODULO == 0)
    if (AdsController::instance) AdsController::instance->ShowInterstitial(1.5f);
}

// The callback is taken by value because the coroutine still needs it after the wait, when a
// reference to the caller's temporary would be dead.
engine::Step BoardUI::EndLevelDialogIE(float numOfCoinsAdded, float completeTime, std::function<void()> callback) {
  platform::Sound::Get().Play("LevelComplete");
  std::string title = Localized("BONUS_TITLE");
  if (RecordIsVIP()) title += " - " + Localized("VIP");
  char coins[32];
  std::snprintf(coins, sizeof coins, "%g", numOfCoinsAdded);
  if (UIAnimationUtility::instance)
    UIAnimationUtility::instance->PopupText(title + ":", std::string(coins) + " " + Localized("COINS") + "!", false, 1);
  std::string line = Localized("FINISHED_STAGE") + std::to_string(GetCurrentLevelOfAnyType(isRegularLevel()));
  co_await engine::WaitSeconds(1.4000001f);
  platform::Sound::Get().Play("ExtraWin");
  // Zero stands for no time to show. The timed dialog gets the total earned over the level, not
  // just the final reward in numOfCoinsAdded.
  if (completeTime != 0) LevelPlayDialogs::LevelCompleteDialog(completeTime, totalCoinsLevelEarned, std::move(callback));
  else if (Dialogs()) Dialogs()->SuccessDialog(Localized("WOW_TITLE"), line, std::move(callback));
}

// Each step waits for the one before: the map opens, the camera reaches the VIP island, the
// progress there is refreshed, and then the dialogs open. Having won as many levels as the VIP
// list holds also brings the building down.
void BoardUI::VipFollowUp() {
  engine::Ref<BoardUI> self(this);
  GoToMap([self] {
    pending::MoveCameraToVIPIsland([self] {
      pending::SetVIPData();
      int vipLevelNum = RecordVIPLevelNum();
      if (vipLevelNum == 1) OpenZorelDialog("ZOREL_VIP_2", false);
      else if (vipLevelNum == 2) OpenZorelDialog("ZOREL_VIP_31", true);
      LevelController* levels = LevelController::instance.get();
      if (levels && vipLevelNum == static_cast<int>(levels->vipLevels.size())) {
        OpenZorelDialog("ZOREL_VIP_END", false, [self] {
          if (self) self->StartCoroutine(self->CollapseBuilding());
        });
      }
    });
  });
}

engine::Step BoardUI::CollapseBuilding() {
  pending::TriggerVIPIsland("explosion");
  engine::Ref<CameraShake> shake = MainCameraShake();
  if (shake) {
    shake->shakeDuration = 4.5f;
    shake->SetEnabled(true);
  }
  // The wait matches the shake's duration. The reference is tested again afterwards, since the
  // camera's component may have gone in the meantime.
  co_await engine::WaitSeconds(4.5);
  if (shake) shake->SetEnabled(false);
}

// Runs on the map after NextLevel, so the level numbers tested here are one past the level just
// won, as in TUTORIAL_END_LEVEL + 1.
engine::Step BoardUI::FinishRegularLevelMapIE(float timeComplete) {
  const int level = LevelController::GetLevel();
  if (level == Prices::TUTORIAL_END_LEVEL + 1) {
    SpinGift(FormatText(Localized("FINISH_TUTORIAL_SPIN"), {std::to_string(Prices::FORTUNE_OPEN_LEVEL)}),
             [] { UserFortuneData::ChangeFortuneSpin(1); });
  }
  if (level == 7) OpenZorelDialog("ZOREL_LEVEL_6_1", false);
  // Asks at the starting level and at every multiple of the interval. An interval of 0 turns the
  // repeats off and is kept out of the division.
  if (level == Prices::RATE_DIALOG_LEVEL_START ||
      (Prices::RATE_DIALOG_EVERY_LEVELS > 0 && level % Prices::RATE_DIALOG_EVERY_LEVELS == 0))
    SocialDialogs::OpenRateDialog();
  if (level == Prices::DAILY_LEVEL_LIMIT && Dialogs())
    Dialogs()->GeneralDialog(Localized("WELL_DONE"), Localized("DAILY_LEVEL_AVAILABLE"), false);
  if (!isReplayingLevel(true) && isRegularLevel()) LevelPlayDialogs::QuickBrainDialog(level, timeComplete);
  if (auto island = pending::CurrentIslandLevels();
      island && island->second == CurrentLevelIndex() &&
      !(CommonData::settingsPrefs && CommonData::settingsPrefs->GetUserFortuneData().IsPiggyBroke())) {
    // The spin is added only in the callback of the move to the fortune area, unlike the
    // tutorial's gift, which adds it straight away.
    SpinGift(Localized("FINISH_ISLAND_SPIN"), [] {
      if (ScreenController::instance)
        ScreenController::instance->GoToFortuneArea([] { UserFortuneData::ChangeFortuneSpin(1); });
    });
  }
  // The only co_await in this function. It is what makes it a coroutine, and without it there
  // would be no engine::Step to return.
  co_await engine::NextFrame();
}

}  // namespace lex
