// SpriteRenderer: a sprite drawn in the world at its object's transform, sized by the
// sprite's pixels per unit.
#pragma once

#include "engine/component.h"
#include "engine/sprite.h"

namespace engine {

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
 public:
  static constexpr uint32_t kKindBit = kind::SpriteRenderer;
  std::string KindName() const override { return "SpriteRenderer"; }

  Sprite sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;

  // The sprite's rectangle in its object's local space (pivot at the origin).
  Rect LocalBounds() const;
};

}  // namespace engine
