// Input: the front end reports pointers, the back key and typed text; the router delivers them
// at the start of the next frame. Pointer events go to the topmost touch area under the pointer
// (a UI graphic that catches touches) and up its parents to the first component that listens:
// down, up (to the object that took the down), click (down and up on the same object), enter and
// exit as the pointer moves, drag while pressed, and the mouse wheel to the first listener under
// the pointer. Game code can also poll the state per frame, among it the keys of keyboard play:
// text typed while no input field has the focus, and the keys that move between buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Runtime;
class SceneObject;
class InputField;

// Keys of keyboard play. Backspace and Return count here only when no input field took them.
enum class Key { Backspace, Return, Up, Down, Left, Right, Tab, BackTab };

struct PointerEvent {
  int pointerId = 0;
  Vec2 position;            // screen pixels, origin top-left
  Vec2 delta;
  Vec3 worldPosition;       // through the main camera
  SceneObject* hit = nullptr;        // topmost touch area under the pointer
  SceneObject* pressed = nullptr;    // the object that took the pointer down
};

class InputRouter {
 public:
  explicit InputRouter(Runtime& runtime) : runtime_(runtime) {}

  // --- from the front end (any time; delivered at the next frame)
  void PointerDown(Vec2 screen, int pointerId = 0);
  void PointerMove(Vec2 screen, int pointerId = 0);
  void PointerUp(Vec2 screen, int pointerId = 0);
  // The mouse wheel turned by `notches` (up positive) with the pointer at `screen`.
  void Scroll(Vec2 screen, float notches);
  void BackKey();
  void TypeText(std::string text);
  void Backspace();
  // The return key: the focused field takes what was typed.
  void ReturnKey();
  // An arrow, Tab or Shift+Tab.
  void NavigationKey(Key key);

  // --- polled by game code during a frame
  bool IsPointerHeld() const { return held_; }
  bool PointerWentDown() const { return wentDown_; }
  bool PointerWentUp() const { return wentUp_; }
  Vec2 PointerPosition() const { return position_; }
  Vec3 WorldPointUnderPointer() const;
  bool BackPressed() const { return backPressed_; }
  // Text typed this frame while no input field had the focus.
  const std::string& TypedText() const { return typed_; }
  bool KeyWentDown(Key key) const { return (keysDown_ & (1u << static_cast<unsigned>(key))) != 0; }
  // A touch area is under the pointer.
  bool IsPointerOverUI() const;
  // The topmost touch area at a screen point, or nullptr.
  SceneObject* HitTest(Vec2 screen) const;

  InputField* FocusedField() const;
  void SetFocusedField(InputField* field);

  // Called by the runtime at the start of each frame.
  void Dispatch();

 private:
  struct Pending {
    enum class Kind { Down, Move, Up, Back, Text, Backspace, Return, Navigation, Scroll } kind;
    Vec2 position;
    int pointerId = 0;
    std::string text;
    Key key = Key::Tab;
    float notches = 0;
  };
  void PressKey(Key key) { keysDown_ |= 1u << static_cast<unsigned>(key); }
  void HandleDown(const Pending& e);
  void HandleMove(const Pending& e);
  void HandleUp(const Pending& e);
  void HandleScroll(const Pending& e);
  void UpdateHover(SceneObject* hit, PointerEvent& event);
  PointerEvent MakeEvent(const Pending& e, SceneObject* hit);

  Runtime& runtime_;
  std::vector<Pending> pending_;
  bool held_ = false, wentDown_ = false, wentUp_ = false, backPressed_ = false;
  std::string typed_;
  unsigned keysDown_ = 0;
  Vec2 position_;
  std::vector<Ref<SceneObject>> hovered_;   // the hovered object and its parents
  Ref<SceneObject> pressTarget_;            // took the down
  Ref<SceneObject> clickTarget_;            // would take the click
  Ref<SceneObject> dragTarget_;
  Ref<InputField> focused_;
};

}  // namespace engine
