/*
 * Runs the daily level's button, from its countdown to the loading of the level. A refresh
 * coroutine asks the server interface whether the level is available and stops itself once it is;
 * an update of the daily time starts it again. A tap asks the same question afresh behind a
 * loading dialog, then checks the player's level and the wait, and opens the calendar, whose
 * callback loads the level.
 */
#include "map/daily_level_controller.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "map/map_dialogs.h"
#include "platform/connectivity.h"
#include "platform/settings.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "puzzle/level_controller.h"
#include "ui/dialog_controller.h"
#include "ui/scene_object_extension.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

// Shows nothing when there is no dialog controller.
void Oops(const std::string& text, bool isError = false) {
  if (DialogController::instance)
    DialogController::instance->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), text, isError);
}

// The countdown under the button, and its plate only while there is one.
void ShowCountdown(engine::SceneObject* button, const std::string& text) {
  TextUtils::SetText(button->Find("time_text"), text);
  SceneObjectExtension::SetActive(button->Find("time_text_bg"), !text.empty());
}

}  // namespace

void DailyLevelController::Awake() {
  if (!RegisterInstance(this)) return;
  engine::Ref<DailyLevelController> self(this);
  SceneObjectExtension::AddButtonListener(dailyButton.get(), [self] {
    if (self) self->DailyButton();
  }, true);
  dailyTimeUpdated_ = engine::Subscription(PlayerAPI::dailyTimeUpdated, [this] { SetDailyInterval(0); });
}

// The difference is negative while the player waits, so the signs are dropped. Parts of -5 hours
// and -3 minutes read "5:3"; -1 day and -2 hours give 26 hours, since days are folded into the
// hours.
std::string DailyLevelController::CountdownText(TimeSpan sinceLastDaily) {
  const TimeSpan left = sinceLastDaily - std::chrono::hours(static_cast<int>(Prices::HOURS_TO_WAIT_DAILY));
  const TimeSpanParts parts = SplitSpan(left);
  return std::to_string(std::llabs(parts.days * 24 + parts.hours)) + ":" + std::to_string(std::abs(parts.minutes));
}

// --- the countdown

void DailyLevelController::SetDailyInterval(float /*delay*/) {
  if (!refresh_.IsDone()) SetDailyTime();
  else refresh_ = StartCoroutine(RefreshIE());
}

engine::Step DailyLevelController::RefreshIE() {
  co_await engine::WaitSeconds(4);
  while (true) {
    SetDailyTime();
    co_await engine::WaitSeconds(60);
  }
}

// Resetting the handle lets the next SetDailyInterval start a new refresh, with its 4 s pause,
// instead of taking the old one for running.
void DailyLevelController::StopRefresh() {
  if (!refresh_.IsDone()) StopCoroutine(refresh_);
  refresh_ = {};
}

void DailyLevelController::SetDailyTime() {
  engine::Ref<engine::SceneObject> button = dailyButton;
  if (!button) return;
  engine::Ref<DailyLevelController> self(this);
  // The answer may come after the scene has changed, so the controller and the button are both
  // held as Refs and tested again inside.
  PlayerAPI::IsDailyAvailable([self, button](bool available, std::optional<TimeSpan> elapsed) {
    if (!self || !button) return;
    auto* pressable = button->GetComponent<engine::Button>();
    if (available) {
      self->StopRefresh();
      if (pressable) pressable->interactable = true;
      ShowCountdown(button.get(), "");
      return;
    }
    if (pressable) pressable->interactable = false;
    // Without an elapsed time the old text stays, while the button is disabled all the same.
    if (elapsed) ShowCountdown(button.get(), CountdownText(*elapsed));
  });
}

// --- the button

void DailyLevelController::DailyButton() {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  DialogController::DialogAndBlack loading = dialogs->LoadingDialog();
  // The flag is shared because the lambdas below are copied into callbacks: the answer and the
  // timeout must see the same value.
  auto answered = std::make_shared<bool>(false);
  engine::Ref<DailyLevelController> self(this);
  // Returns true to the first caller alone, and closes the loading dialog for it. A late answer
  // after the timeout, or the timeout after an answer, gets false and does nothing more.
  auto settle = [loading, answered]() -> bool {
    if (*answered) return false;
    *answered = true;
    if (DialogController::instance)
      DialogController::instance->DestroyDialog(loading.first.get(), loading.second.get(), false, true);
    return true;
  };
  // Offline the answer never comes: say so rather than leave the loading dialog up.
  auto noAnswer = [settle] {
    if (settle()) Oops(Localized("NO_INTERNET"), true);
  };
  if (!platform::Connectivity::Get().IsConnected()) {
    noAnswer();
    return;
  }
  PlayerAPI::IsDailyAvailable([self, settle](bool available, std::optional<TimeSpan>) {
    // settle runs before self is tested, so the loading dialog closes even when this controller is
    // gone.
    if (settle() && self) self->OnAvailability(available);
  });
  engine::Tweens::DelayedCall(static_cast<float>(kAnswerWaitSeconds), noAnswer, Object());
}

void DailyLevelController::OnAvailability(bool available) {
  // The level is checked before the wait, so a player below the limit hears about the level even
  // when both conditions fail. A player exactly at the limit passes.
  if (LevelController::GetLevel() < Prices::DAILY_LEVEL_LIMIT) {
    Oops(Localized("NOT_ENOUGH_LEVEL") + " " + std::to_string(Prices::DAILY_LEVEL_LIMIT));
    return;
  }
  if (!available) {
    Oops(Localized("NOT_ENOUGH_TIME"));
    return;
  }
  LevelPtr daily = LevelController::instance ? LevelController::instance->GetDailyLevelSO() : nullptr;
  // The calendar counts from one: with 4 as the stored number it opens at 5, and without a user at
  // 1.
  const int number = CommonData::dbUser ? CommonData::dbUser->DailyLevelNum() + 1 : 1;
  StartCoroutine(MapDialogs::OpenCalendarDialog(number, 0, [daily] {
    // Tested before the start is recorded, so a missing level does not begin a new wait.
    if (!daily || !LevelController::instance) {
      Oops(Localized("NO_LEVELS"));
      return;
    }
    // The debug build replays daily levels: it does not record their start.
    if (!platform::Settings::Current().Bool("debugMode")) PlayerAPI::UpdateDailyTime();
    LevelController::instance->LoadLevel(daily, false);
  }));
}

}  // namespace lex
