// Palette: the colours a frame is drawn in. The scene keeps the colours it was made with; the
// front end passes each through the runtime's palette as it draws, so a new look (dark, high
// contrast) reaches every screen and every copy made later without touching any object.
// The default palette draws every colour as it is.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

class SceneObject;

class Palette {
 public:
  virtual ~Palette() = default;
  // A picture drawn with `colour` (the image's or sprite renderer's tint).
  virtual Color OfPicture(const Sprite& /*sprite*/, Color colour) const { return colour; }
  // A text of `object` drawn with `colour`; the palette may look at what lies behind it.
  virtual Color OfText(const SceneObject& /*object*/, Color colour) const { return colour; }
  // The camera's background.
  virtual Color OfBackground(Color colour) const { return colour; }
  // Tells frames drawn in different palettes apart (0 for the default).
  virtual uint64_t Identity() const { return 0; }
};

}  // namespace engine
