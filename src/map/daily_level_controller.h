// DailyLevelController: the daily level. A button of the heads-up display opens it once every
// HOURS_TO_WAIT_DAILY hours, from DAILY_LEVEL_LIMIT on, through the calendar of daily levels;
// while the player waits the button counts down the hours and minutes left, refreshed every
// minute. Without a connection the button says so instead of waiting for an answer that cannot
// come.
#pragma once

#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/step.h"
#include "player/time_handler.h"
#include "ui/game_behaviour.h"

namespace lex {

class DailyLevelController : public engine::ComponentOf<DailyLevelController, GameBehaviour>,
                             public SingleInstance<DailyLevelController> {
 public:
  std::string KindName() const override { return "DailyLevelController"; }

  engine::Ref<engine::SceneObject> dailyButton;  // scene value: the HUD's "daily_button"

  // How long the button waits for the daily level's answer before it gives up.
  static constexpr double kAnswerWaitSeconds = 8;

  void Awake() override;

  // Refreshes the button now when its refresh runs already; otherwise starts the refresh 4 s
  // from now and every 60 s after. The delay given changes neither.
  void SetDailyInterval(float delay);
  void SetDailyTime();
  void DailyButton();

  // The countdown on the button: the hours and minutes left, unpadded ("5:3").
  static std::string CountdownText(TimeSpan sinceLastDaily);

 private:
  engine::Step RefreshIE();
  void OnAvailability(bool available);
  void StopRefresh();

  engine::StepHandle refresh_;
  engine::Subscription dailyTimeUpdated_;
};

}  // namespace lex
