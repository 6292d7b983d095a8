/*
 * Colours are mapped in two steps: a sprite's name and tint give its Surface, then the look
 * decides what that surface becomes. A picture is judged by its own sprite, a text by the nearest
 * showing image at or above it in the tree. That image is read with its unmapped colour, so the
 * text rules must assume the same card and sea colours that the picture and background rules
 * produce. The mapping functions are const and keep no state but the look.
 */
#include "ui/look_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/scene_object.h"
#include "engine/ui/image.h"

namespace lex {

namespace {

using engine::Color;

constexpr Color kDarkCard{0x25 / 255.0f, 0x34 / 255.0f, 0x3E / 255.0f, 1};
// High contrast: a card stands a shade off the black behind it, so its edge still shows.
constexpr Color kContrastCard{0x1C / 255.0f, 0x1C / 255.0f, 0x1C / 255.0f, 1};
constexpr float kContrastLeast = 7;
// A black text, for example, becomes a grey of 0.75 per channel.
constexpr float kDarkTextLift = 0.75f;       // how far a dark text on a dark card moves to white
constexpr float kContrastDarken = 0.35f;     // coloured parts under white text

constexpr std::array<std::string_view, 3> kCards = {"dialog_card", "panel", "name_field"};
constexpr std::array<std::string_view, 3> kTiles = {"letter_tile", "letter_tile_wordsearch", "word_slot_filled"};
constexpr std::array<std::string_view, 8> kColouredStems = {"button_", "ribbon_", "round_", "panel_gold",
                                                            "coin_pill", "badge", "piggy_ribbon", "spin_button"};
// Pictures that carry a text (prizes, counts, levels): they darken under it as coloured parts do.
constexpr std::array<std::string_view, 5> kPicturesUnderText = {"wheel", "gift", "progress_ball_fill", "piggy_bank",
                                                                "coins_w_effect"};
constexpr std::array<std::string_view, 3> kSeas = {"board_bg", "board_background", "picture_area"};

// Whole names only: "panel" in a list does not match "panel_gold", which is found later through
// its stem.
template <size_t N>
bool Named(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsNearWhite(Color c) { return c.r > 0.95f && c.g > 0.95f && c.b > 0.95f; }
Color Scaled(Color c, float by) { return {c.r * by, c.g * by, c.b * by, c.a}; }
Color Opaque(Color c, float alpha) { return c.WithAlpha(alpha); }

// Undoes the sRGB curve; luminance weights may only be applied to linear light.
float Linear(float channel) {
  return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

Surface Behind(const engine::SceneObject& object) {
  const engine::Image* image = LookPalette::ImageBehind(object);
  return image ? LookPalette::SurfaceOf(image->sprite, image->color) : Surface::Sea;
}

}  // namespace

float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

// Symmetric in its arguments, from 1 for equal colours to 21 for black against white: (1 + 0.05) /
// (0 + 0.05).
float ContrastRatio(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::shared_ptr<const engine::Palette> LookPalette::For(Look look) {
  if (look == Look::Light) return nullptr;  // the scene as it was made
  return std::make_shared<LookPalette>(look);
}

// The order matters: exact names are tried before stems, and whatever matches nothing is a
// Picture, which keeps its colours. A new sprite that should change with the look must be added to
// a list above.
Surface LookPalette::SurfaceOf(const engine::Sprite& sprite, Color colour) {
  const std::string name = engine::SpriteName(sprite);
  if (name.empty()) return IsNearWhite(colour) ? Surface::Card : Surface::Sea;
  // The card colour replaces the tint outright, so a card tinted on purpose counts as Coloured and
  // keeps its hue, only darkened in high contrast.
  if (Named(name, kCards)) return IsNearWhite(colour) ? Surface::Card : Surface::Coloured;
  if (Named(name, kTiles)) return Surface::Tile;
  if (Named(name, kSeas)) return Surface::Sea;
  if (Named(name, kPicturesUnderText)) return Surface::Coloured;
  for (std::string_view stem : kColouredStems)
    if (name.starts_with(stem)) return Surface::Coloured;
  return Surface::Picture;
}

const engine::Image* LookPalette::ImageBehind(const engine::SceneObject& object) {
  // The walk starts at the object itself, so an image on the text's own object counts. One at
  // alpha 0.5 or less is passed over, as what lies behind it dominates.
  for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
    const auto* image = o->GetComponent<engine::Image>();
    if (image && image->IsEnabled() && image->color.a > 0.5f) return image;
  }
  return nullptr;
}

Color LookPalette::OfPicture(const engine::Sprite& sprite, Color colour) const {
  if (look_ == Look::Light) return colour;
  const Surface surface = SurfaceOf(sprite, colour);
  // The alpha is carried over here and below, so fades still work on a remapped picture.
  if (look_ == Look::Dark) return surface == Surface::Card ? Opaque(kDarkCard, colour.a) : colour;
  switch (surface) {
    case Surface::Card: return Opaque(kContrastCard, colour.a);
    case Surface::Sea: return Opaque(Color::Black(), colour.a);
    case Surface::Coloured: return Scaled(colour, kContrastDarken);
    case Surface::Tile:
    case Surface::Picture: break;
  }
  return colour;
}

Color LookPalette::OfText(const engine::SceneObject& object, Color colour) const {
  if (look_ == Look::Light) return colour;
  const Surface surface = Behind(object);
  if (look_ == Look::Dark) {
    // Luminance is linear, so 0.45 is lighter than it sounds: a grey of 0.7 per channel has about
    // 0.45.
    const bool darkOnDarkCard = surface == Surface::Card && Luminance(colour) < 0.45f;
    return darkOnDarkCard ? engine::Lerp(colour, Opaque(Color::White(), colour.a), kDarkTextLift) : colour;
  }
  if (surface == Surface::Tile) return Opaque(Color::Black(), colour.a);
  // On a card or the sea, whose colours are known now, a light colour of its own may stay.
  const bool known = surface == Surface::Card || surface == Surface::Sea;
  const Color behind = surface == Surface::Card ? kContrastCard : Color::Black();
  // On black a luminance of 0.30 is enough, since (0.30 + 0.05) / 0.05 = 7; on the slightly
  // lighter contrast card it takes about 0.38.
  if (known && ContrastRatio(colour, behind) >= kContrastLeast) return colour;
  return Opaque(Color::White(), colour.a);
}

// The light look's sea is dark already; high contrast makes it black.
Color LookPalette::OfBackground(Color colour) const { return look_ == Look::Contrast ? Color::Black() : colour; }

}  // namespace lex
