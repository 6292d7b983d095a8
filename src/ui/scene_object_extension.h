// Small operations over scene objects used all over the game: finding a child by path, showing
// and hiding, wiring a tap action to a button, clearing children, moving along y, sizes, and
// UI rectangle fixes. SceneObjectUtility repeats a few of them under the names its callers use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class SceneObject;
class Button;
}  // namespace engine

namespace lex {

class SceneObjectExtension {
 public:
  SceneObjectExtension() = delete;

  // The descendant at a slash-separated path, or nullptr.
  static engine::SceneObject* Find(const engine::SceneObject* object, const std::string& name);
  static void SetActive(engine::SceneObject* object, bool setTo);
  // Destroys the children (at the end of the frame), keeping the first when `firstToo` is false,
  // the last when `lastToo` is false, and, with `ifNameContains`, those whose name lacks it.
  static void RemoveAllChildren(engine::SceneObject* object, const std::string& ifNameContains = "",
                                bool firstToo = true, bool lastToo = true);
  static std::vector<engine::SceneObject*> Children(const engine::SceneObject* object);
  // Adds `callback` to the object's button (after removing its actions with `removeAll`);
  // an object without a button gets nothing and a log line. Returns the button.
  static engine::Button* AddButtonListener(engine::SceneObject* object, std::function<void()> callback,
                                           bool removeAll = false);
  // Runs `action` on a tap instead of what the button did before; an object without a button
  // (a black screen) gets one.
  static void SetTapAction(engine::SceneObject* object, std::function<void()> action);
  // With `time` > 0 tweens the (local or world) y and runs `callback` when the tween ends or is
  // killed; otherwise sets the world y at once without `callback`.
  static void MoveTo2D_Y(engine::SceneObject* object, float yPos, float time = -1, bool local = true,
                         std::function<void()> callback = nullptr);
  // The world size of the object's sprite bounds; zero without one.
  static engine::Vec2 GetSceneObjectSize3D(const engine::SceneObject* object);
  // Lays the object's subtree out as its mirror image, for right-to-left screens: rectangles
  // swap sides, texts align to the other side, rows of a horizontal layout run the other way.
  // Mirroring twice gives back the first layout.
  static void MirrorHorizontally(engine::SceneObject* object);
  // Only the object's place in its parent: left becomes right about the parent's middle.
  static void MirrorPlace(engine::SceneObject* object);
  // Mirrors the subtree for a right-to-left language, and back for a left-to-right one; the
  // object's tag ("rtl") remembers which way it faces, so calling it again changes nothing.
  static void FaceReadingDirection(engine::SceneObject* object);
};

class SceneObjectUtility {
 public:
  SceneObjectUtility() = delete;

  static engine::SceneObject* Find(const engine::SceneObject* object, const std::string& name) {
    return SceneObjectExtension::Find(object, name);
  }
  static void SetActive(engine::SceneObject* object, bool setTo) { SceneObjectExtension::SetActive(object, setTo); }
  static void SetAllObjects(const std::vector<engine::SceneObject*>& objects, bool active);
  static void RemoveAll(engine::SceneObject* object, const std::string& ifNameContains = "", bool firstToo = true,
                        bool lastToo = true) {
    SceneObjectExtension::RemoveAllChildren(object, ifNameContains, firstToo, lastToo);
  }
  static engine::Button* AddButtonListener(engine::SceneObject* object, std::function<void()> callback,
                                           bool removeAll = false) {
    return SceneObjectExtension::AddButtonListener(object, std::move(callback), removeAll);
  }
  // Both corner offsets of the UI rectangle to zero.
  static void ResetRectToZero(engine::SceneObject* rect);
  // Moves the anchors to the rectangle's corners and zeroes the offsets: it keeps its place and
  // scales with its parent.
  static void AnchorsToCorners(engine::SceneObject* object);
};

}  // namespace lex
