// Measures laid-out text, so layout can size texts before anything is drawn. The headless
// runtime estimates from the font size; the desktop front end installs its real measurer.
#pragma once

#include <string_view>

#include "engine/math.h"

namespace engine {

struct TextStyle {
  float fontSize = 48;
  bool bold = false;
  float lineSpacing = 1;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The size of `text` wrapped at word boundaries to `maxWidth` (no wrapping when <= 0).
  virtual Vec2 Measure(std::string_view text, const TextStyle& style, float maxWidth) const;
  // Line height of one line of this style.
  virtual float LineHeight(const TextStyle& style) const { return style.fontSize * 1.25f * style.lineSpacing; }

 protected:
  // The estimated advance of one UTF-8 code point.
  virtual float Advance(char32_t codePoint, const TextStyle& style) const;
};

// Splits UTF-8 into code points (malformed bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
