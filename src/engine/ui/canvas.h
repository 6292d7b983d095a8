// Canvas: the root of a tree of UI objects. A camera canvas follows the main camera and maps
// its reference resolution onto the camera's view (growing the short side to the screen's
// aspect), so every UI object also has a world position. A nested canvas with `overrideSorting`
// draws in its own sorting order. Mask clips its children to its rectangle.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Canvas : public ComponentOf<Canvas> {
 public:
  static constexpr uint32_t kKindBit = kind::Canvas;
  enum class RenderMode { Camera, World };
  std::string KindName() const override { return "Canvas"; }

  RenderMode renderMode = RenderMode::Camera;
  Vec2 referenceResolution{1080, 1920};
  float planeDistance = 10;
  bool overrideSorting = false;
  int sortingOrder = 0;

  bool IsRootCanvas() const;
  // Size in reference units for a screen of `screen` pixels: the reference grown to the aspect.
  Vec2 CanvasSize(Vec2 screen) const;
  // Places and sizes a root camera canvas in front of the camera.
  void FollowCamera(const class Camera& camera, Vec2 screen);
};

class Mask : public ComponentOf<Mask> {
 public:
  static constexpr uint32_t kKindBit = kind::Mask;
  std::string KindName() const override { return "Mask"; }
  bool showMaskGraphic = true;
};

}  // namespace engine
