// SDL input to the engine's input: the mouse is pointer 0 and each finger gets its own id from
// 1 up; Escape and the phone back button are the back key; typed text, backspace, return and
// pasting (Ctrl+V, Shift+Insert) go to the focused input field, or without one to keyboard play
// (with the arrows, Tab and Shift+Tab). Text input stays on, so letters typed over the board
// reach it.
#pragma once

#include <SDL.h>

#include <map>

namespace engine {
class Runtime;
}

namespace desktop {

class DrawTarget;

class InputTranslator {
 public:
  InputTranslator(engine::Runtime& runtime, const DrawTarget& target) : runtime_(runtime), target_(target) {}

  // True when the event was input (and was passed on).
  bool Handle(const SDL_Event& event);
  // Keeps SDL's text input on; call once per frame.
  void FollowFocus();

 private:
  int FingerPointer(SDL_FingerID finger, bool release);

  engine::Runtime& runtime_;
  const DrawTarget& target_;
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace desktop
