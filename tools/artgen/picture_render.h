#pragma once
// Pictures drawn from text at build time: one emoji glyph in colour, or a text card laid out with
// proper bidi and shaping (Hebrew reads right to left, Latin words and digits keep their order).
// Both return PNG bytes, or an empty vector when the fonts cannot be loaded or drawing fails.
#include <string>
#include <vector>

namespace artgen {

// PNG bytes of one emoji glyph drawn in colour on a transparent square; empty on failure.
std::vector<unsigned char> RenderEmojiPicture(const std::string& emojiUtf8, int sizePx);

struct CardStyle {
  bool rightToLeft = true;
  int width = 1024;
  int height = 640;
  std::string background = "#183241";
  std::string textColor = "#FFFFFF";
};

// PNG bytes of text laid out (bidi, wrapped, centred) on a rounded card; empty on failure.
std::vector<unsigned char> RenderTextCard(const std::string& textUtf8, const CardStyle& style);

}  // namespace artgen
