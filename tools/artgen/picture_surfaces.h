#pragma once
// The drawing behind picture_render.h, giving cairo surfaces rather than PNG bytes so that the
// picture set can place emoji inside larger pictures.
#include <string>

#include "tools/artgen/cairo_helpers.h"

namespace artgen {

// One emoji glyph fitted into a transparent square; null when it cannot be drawn in colour.
Surface DrawEmoji(const std::string& emojiUtf8, int sizePx);

}  // namespace artgen
