// Camera: an orthographic view of the world. Its object's position is the view's centre;
// `orthographicSize` is half the visible height in world units. Converts between screen pixels
// (origin top-left, y down) and world points.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Camera : public ComponentOf<Camera> {
 public:
  static constexpr uint32_t kKindBit = kind::Camera;
  std::string KindName() const override { return "Camera"; }

  float orthographicSize = 5;
  Color backgroundColor{0.094f, 0.196f, 0.255f, 1};
  bool isMain = true;

  Vec2 ViewSize(Vec2 screen) const;  // world units
  Vec3 ScreenToWorldPoint(Vec2 screenPoint, Vec2 screen) const;
  Vec2 WorldToScreenPoint(Vec3 worldPoint, Vec2 screen) const;
  // World units to screen pixels, as a matrix.
  Affine2D WorldToScreen(Vec2 screen) const;
};

}  // namespace engine
