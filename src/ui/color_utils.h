// Colours from "#RRGGBB" / "#RRGGBBAA" texts, and colouring an object's image, sprite or UI text.
// A text that is not a colour (server-sent colours can be malformed) gives FALLBACK_COLOR and
// a log line.
#pragma once

#include <string>

#include "engine/math.h"

namespace engine {
class SceneObject;
}

namespace lex {

class ColorUtils {
 public:
  ColorUtils() = delete;

  // The main text colour #4F8BA8, opaque: readable on the light cards and the dark sea alike.
  static constexpr engine::Color FALLBACK_COLOR{0x4F / 255.0f, 0x8B / 255.0f, 0xA8 / 255.0f, 1};

  // "#" is put in front when the text holds none.
  static engine::Color GetColor(const std::string& colorString);
  // On the first of image, sprite, UI text: the colour with its alpha replaced by `alpha`.
  static void SetColor(engine::SceneObject* object, engine::Color color, float alpha = 1.0f);
  // As GetColor, alpha included; with `animate` tweened over 1 s instead of set at once.
  static void SetColor(engine::SceneObject* object, const std::string& colorString, bool animate);
};

}  // namespace lex
