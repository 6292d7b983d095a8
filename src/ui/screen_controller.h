// ScreenController: the four screens of the main scene (sign-in, board, map, fortune area).
// Switches between them behind a fade, starts each screen's music and answers the back key.
// The layers above hear what it does through its events: the heads-up display takes the
// screen's layout and analytics the screen's name (screenShown), the board gives up a timed
// level and the tutorial stops (leavingForMap).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/math.h"
#include "ui/game_behaviour.h"

namespace lex {

class ScreenController : public engine::ComponentOf<ScreenController, GameBehaviour>,
                         public SingleInstance<ScreenController> {
 public:
  enum class Screens { AuthCanvas = 0, BoardCanvas = 1, Maps = 2, FortuneArea = 3 };
  static std::string ScreenName(Screens screen);

  std::string KindName() const override { return "ScreenController"; }

  std::array<engine::Ref<engine::SceneObject>, 4> screens;  // in enumeration order
  static inline Screens currScreen = Screens::AuthCanvas;

  void OpenScreen(Screens screen, std::function<void()> callback = nullptr, bool startBlackTrans = false);
  engine::SceneObject* GetScreen(Screens screen) const;
  void GoToMap(std::function<void()> callback = nullptr);
  void GoToFortuneArea(std::function<void()> callback);
  void GoToFortuneArea() { GoToFortuneArea(nullptr); }
  void ExitFortuneArea();
  void ResetCameraPos();

  void Awake() override;
  void Start() override;
  void Update() override;

  static constexpr engine::Vec3 kFortuneCameraPosition{23.83f, 0, -10};
  static constexpr engine::Vec3 kMapCameraPosition{0, 0, -10};

  // A screen is shown (after the fade, before the caller's callback).
  static inline engine::Event<Screens> screenShown;
  // GoToMap is leaving the current screen, before the fade starts.
  static inline engine::Event<> leavingForMap;
  // ExitFortuneArea has started the way back to the map.
  static inline engine::Event<> fortuneAreaLeft;
  // The level the fortune area opens at, while the player is still below it; nothing once it
  // is open. The player's level and the economy values live above the screens, so the game
  // sets this at start-up; unset, the area is open.
  static inline std::function<std::optional<int>()> fortuneAreaLockedUntil;
  // Asked on the board before the back key means "back": the board's keyboard play answers
  // true when the key cleared a typed word instead (the board sets it).
  static inline std::function<bool()> boardTakesBackKey;
  // Whether the level on the board is timed and its clock going (the board sets it), so that
  // the question before leaving it says that leaving loses it.
  static inline std::function<bool()> timedLevelOnBoard;

 private:
  void SwitchTo(Screens screen);
  void OnBackKey();
  void AskToQuit();
  void AskToLeaveLevel();
};

}  // namespace lex
