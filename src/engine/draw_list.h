// The draw list: everything visible this frame, in drawing order, with where it lands on the
// screen. The front end draws it item by item; the input router hit-tests it back to front.
//
// The fingerprint tells frames apart by what they would show: two draw lists with the same
// fingerprint draw the same picture, so a front end can keep the last one instead of drawing it
// again. Everything that reaches the pixels counts: what each item draws (picture, colour, text,
// fill, particles), where (matrix, rectangle, clip) and how faded.
//
// Order: world sprites and particles (by sorting order, then farthest first), then canvases by
// sorting order (root canvases and nested canvases that override sorting), each in hierarchy
// order. Masks clip their subtree to their screen rectangle.
#pragma once

#include <cstdint>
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

// A 64-bit digest of everything a frame of these items would show: the items, the main camera's
// background and the screen's size.
uint64_t FrameFingerprint(Runtime& runtime, const std::vector<DrawItem>& items);

// The screen-space bounding rectangle of a local rectangle under a matrix.
Rect ScreenBounds(const Affine2D& toScreen, const Rect& local);

}  // namespace engine
