/*
 * Fits the sprite's aspect inside a rectangle and centres it there.
 */
#include "engine/ui/image.h"

namespace engine {

Rect Image::DrawRect(const Rect& rect) const {
  if (!preserveAspect || !sprite || sprite->pixelSize.x <= 0 || sprite->pixelSize.y <= 0) return rect;
  float spriteAspect = sprite->pixelSize.x / sprite->pixelSize.y;
  float rectAspect = rect.height > 0 ? rect.width / rect.height : 0;
  Rect result = rect;
  // A relatively wider sprite keeps the full width: 200x100 in a 100x100 rectangle gets height 50,
  // with y moved by 25.
  if (spriteAspect > rectAspect) {
    result.height = rect.width / spriteAspect;
    result.y = rect.y + (rect.height - result.height) * 0.5f;
  } else {
    result.width = rect.height * spriteAspect;
    result.x = rect.x + (rect.width - result.width) * 0.5f;
  }
  return result;
}

}  // namespace engine
