// Image: a sprite drawn in a UI rectangle, tinted, optionally keeping its aspect, sliced by its
// nine-slice borders, or filled partially (progress bars, radial timers).
#pragma once

#include "engine/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image : public ComponentOf<Image, Graphic> {
 public:
  static constexpr uint32_t kKindBit = kind::Image;
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::string KindName() const override { return "Image"; }

  Sprite sprite;
  bool preserveAspect = false;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  float fillAmount = 1;

  // The part of `rect` the sprite covers once its aspect is kept.
  Rect DrawRect(const Rect& rect) const;
  // The sprite's pixel size (zero without a sprite); a layout's preferred size.
  Vec2 PreferredSize() const { return sprite ? sprite->pixelSize : Vec2{0, 0}; }
};

}  // namespace engine
