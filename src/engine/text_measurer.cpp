/*
 * Estimates text size without font data: the bytes are decoded to code points, each gets a width
 * as a fraction of the font size, and words are packed greedily into lines.
 */
#include "engine/text_measurer.h"

#include <algorithm>
#include <string>

namespace engine {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The shift strips the length bits of the lead byte: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 =
    // 0xE9.
    char32_t cp = length == 1 ? c : c & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(valid ? cp : 0xFFFD);
    // After a bad sequence only the lead byte is skipped, so E2 41 42 yields U+FFFD, 'A', 'B' and
    // the readable letters survive.
    i += valid ? length : 1;
  }
  return out;
}

float TextMeasurer::Advance(char32_t cp, const TextStyle& style) const {
  float em = style.fontSize * (style.bold ? 1.05f : 1.0f);
  if (cp == U' ') return em * 0.28f;
  if (cp >= 0x1F000) return em * 1.2f;  // emoji
  if (cp >= U'0' && cp <= U'9') return em * 0.56f;
  return em * 0.55f;
}

Vec2 TextMeasurer::Measure(std::string_view text, const TextStyle& style, float maxWidth) const {
  std::u32string cps = DecodeUtf8(text);
  float widest = 0, line = 0, word = 0, pendingSpace = 0;
  int lines = 1;
  auto flushWord = [&] {
    if (maxWidth > 0 && line > 0 && line + pendingSpace + word > maxWidth) {
      widest = std::max(widest, line);
      ++lines;
      line = word;
    } else {
      line += pendingSpace + word;
    }
    word = 0;
    pendingSpace = 0;
  };
  for (char32_t cp : cps) {
    if (cp == U'\n') {
      flushWord();
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    } else if (cp == U' ') {
      flushWord();
      pendingSpace += Advance(cp, style);
    } else {
      word += Advance(cp, style);
    }
  }
  flushWord();
  widest = std::max(widest, line);
  if (text.empty()) return {0, 0};
  return {widest, LineHeight(style) * lines};
}

}  // namespace engine
