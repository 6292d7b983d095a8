/*
 * Sorts SDL events into calls on the engine's input router and answers whether an event was used,
 * so the caller can treat the rest itself. Positions are first brought to drawing pixels: window
 * coordinates through the draw target, finger positions by its pixel size. The finger map is the
 * only state kept between events. Typed characters arrive as text events, which depend on
 * FollowFocus keeping text input on, while key events carry just the editing and navigation keys.
 */
#include "desktop/input_translator.h"

#include <optional>
#include <string>

#include "desktop/draw_target.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "platform/system_services.h"

namespace desktop {

namespace {

// An empty result lets Handle go on to its paste test.
std::optional<engine::Key> NavigationKeyOf(SDL_Keycode key, SDL_Keymod mods) {
  switch (key) {
    case SDLK_UP: return engine::Key::Up;
    case SDLK_DOWN: return engine::Key::Down;
    case SDLK_LEFT: return engine::Key::Left;
    case SDLK_RIGHT: return engine::Key::Right;
    case SDLK_TAB: return (mods & KMOD_SHIFT) ? engine::Key::BackTab : engine::Key::Tab;
    default: return std::nullopt;
  }
}

}  // namespace

// If two fingers hold 1 and 2 and the first lifts, the next new finger gets 1 while the other
// keeps 2. The search starts at 1 because 0 is the mouse.
int InputTranslator::FingerPointer(SDL_FingerID finger, bool release) {
  auto it = fingers_.find(finger);
  int id = 0;
  if (it != fingers_.end()) {
    id = it->second;
  } else {
    // The smallest id from 1 that no finger holds.
    for (id = 1;; ++id) {
      bool taken = false;
      for (auto& [other, otherId] : fingers_) taken = taken || otherId == id;
      if (!taken) break;
    }
    fingers_[finger] = id;
  }
  // The id is read before the entry goes, so the release reaches the engine under the same id as
  // the press.
  if (release) fingers_.erase(finger);
  return id;
}

bool InputTranslator::Handle(const SDL_Event& event) {
  engine::InputRouter& input = runtime_.Input();
  engine::Vec2 size = target_.PixelSize();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL can also report touches as mouse events; passing those on would press twice, once as
      // pointer 0 and once as the finger.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        input.PointerDown(target_.WindowToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), 0);
      else
        input.PointerUp(target_.WindowToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), 0);
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      input.PointerMove(target_.WindowToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), 0);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so 0.5 on a 1600-pixel-wide drawing
      // is 800.
      engine::Vec2 at{event.tfinger.x * size.x, event.tfinger.y * size.y};
      int id = FingerPointer(event.tfinger.fingerId, event.type == SDL_FINGERUP);
      if (event.type == SDL_FINGERDOWN) input.PointerDown(at, id);
      else if (event.type == SDL_FINGERMOTION) input.PointerMove(at, id);
      else input.PointerUp(at, id);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
      int x = 0, y = 0;
      // The scroll position comes from the current mouse position, in window coordinates like the
      // other mouse events.
      SDL_GetMouseState(&x, &y);
      // A flipped wheel reports the opposite sign, so turning it back gives the engine one
      // direction for both settings.
      const float notches = static_cast<float>(event.wheel.y) * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
      input.Scroll(target_.WindowToPixels(static_cast<float>(x), static_cast<float>(y)), notches);
      return true;
    }
    case SDL_KEYDOWN: {
      SDL_Keycode key = event.key.keysym.sym;
      SDL_Keymod mods = static_cast<SDL_Keymod>(event.key.keysym.mod);
      // A held key acts once here: its repeats match no later branch and end as unused. Backspace
      // and the navigation keys have no such test, so holding them repeats.
      if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !event.key.repeat) {
        input.BackKey();
      } else if (key == SDLK_BACKSPACE) {
        input.Backspace();
      } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !event.key.repeat) {
        input.ReturnKey();
      } else if (std::optional<engine::Key> navigation = NavigationKeyOf(key, mods)) {
        input.NavigationKey(*navigation);
      } else if ((key == SDLK_v && (mods & KMOD_CTRL)) || (key == SDLK_INSERT && (mods & KMOD_SHIFT))) {
        std::string text = platform::ClipboardService::Get().GetText();
        // Pasting two lines, "ab" and "cd", types "abcd"; a clipboard of line breaks alone types
        // nothing.
        std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });  // fields hold one line
        if (!text.empty()) input.TypeText(text);
      } else {
        // Ordinary letters end here, since their characters come separately as SDL_TEXTINPUT.
        return false;
      }
      return true;
    }
    case SDL_TEXTINPUT:
      input.TypeText(event.text.text);
      return true;
    default:
      return false;
  }
}

// Starts text input only when it is off, so calling it every frame is cheap and also recovers if
// something stopped it.
void InputTranslator::FollowFocus() {
  // A desktop keyboard types all the time: into the focused field, or onto the board.
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

}  // namespace desktop
