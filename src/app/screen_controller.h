// ScreenController: the four screens of the main scene (sign-in, board, map, fortune area).
// Switches between them behind a fade, starts each screen's music, sets the heads-up display's
// layout for the screen, reports the screen to analytics and answers the back key.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/game_behaviour.h"
#include "engine/math.h"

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

 private:
  void SwitchTo(Screens screen);
  void OnBackKey();
  void AskToQuit();
};

}  // namespace lex
