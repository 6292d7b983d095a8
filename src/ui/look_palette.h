// LookPalette: the dark and high-contrast looks, as the palette frames are drawn in. The scene
// is made in the light look; drawing maps its colours by what each picture is:
// - cards (dialog cards, panels, fields) turn dark, and the dark texts on them light;
// - tiles (letter tiles, found word slots) stay light, and in high contrast their texts black;
// - coloured parts (buttons, ribbons, pills, badges, pictures that carry a count or prize)
//   darken in high contrast under white text;
// - the sea behind everything turns black in high contrast.
// Pictures (coins, the host, the map's art) keep their colours. High contrast keeps every text
// at 7:1 or more against what lies behind it.
#pragma once

#include <memory>

#include "engine/palette.h"
#include "ui/comfort.h"

namespace engine {
class Image;
}

namespace lex {

enum class Surface { Sea, Card, Tile, Coloured, Picture };

class LookPalette : public engine::Palette {
 public:
  explicit LookPalette(Look look) : look_(look) {}
  static std::shared_ptr<const engine::Palette> For(Look look);

  engine::Color OfPicture(const engine::Sprite& sprite, engine::Color colour) const override;
  engine::Color OfText(const engine::SceneObject& object, engine::Color colour) const override;
  engine::Color OfBackground(engine::Color colour) const override;
  uint64_t Identity() const override { return 1 + static_cast<uint64_t>(look_); }

  // What kind of surface a picture of this sprite and tint is.
  static Surface SurfaceOf(const engine::Sprite& sprite, engine::Color colour);
  // The nearest picture behind a text: the first image up its parents that shows; nullptr over
  // the bare background.
  static const engine::Image* ImageBehind(const engine::SceneObject& object);

 private:
  Look look_;
};

// Relative luminance and contrast ratio as the accessibility guidelines define them.
float Luminance(engine::Color colour);
float ContrastRatio(engine::Color a, engine::Color b);

}  // namespace lex
