// The draw list: everything visible this frame, in drawing order, with where it lands on the
// screen. The front end draws it item by item; the input router hit-tests it back to front.
//
// Order: world sprites and particles (by sorting order, then farthest first), then canvases by
// sorting order (root canvases and nested canvases that override sorting), each in hierarchy
// order. Masks clip their subtree to their screen rectangle.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

class Runtime;
class SceneObject;
class Component;

struct DrawItem {
  enum class Kind { Image, Text, Sprite, Particles };
  Kind kind = Kind::Image;
  const Component* component = nullptr;
  SceneObject* object = nullptr;
  Affine2D toScreen;       // the object's local space to screen pixels (y down)
  Rect localRect;          // the drawn area in local space
  float alpha = 1;         // canvas-group alpha, to multiply with the component's colour
  bool clipped = false;
  Rect clip;               // screen pixels, when clipped
  bool onCanvas = false;
};

void BuildDrawList(Runtime& runtime, std::vector<DrawItem>& out);

// The screen-space bounding rectangle of a local rectangle under a matrix.
Rect ScreenBounds(const Affine2D& toScreen, const Rect& local);

}  // namespace engine
