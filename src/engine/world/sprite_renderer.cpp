/*
 * Shifts the sprite's world size by its pivot fraction; without a sprite, returns a default
 * rectangle.
 */
#include "engine/world/sprite_renderer.h"

namespace engine {

Rect SpriteRenderer::LocalBounds() const {
  if (!sprite) return {};
  Vec2 size = sprite->WorldSize();
  return {-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y};
}

}  // namespace engine
