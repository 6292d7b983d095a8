/*
 * Breaks text into lines of single-face, single-direction segments and measures them. Layout
 * splits the text at newlines, LayoutParagraph finds the bidi levels and chooses the breaks, and
 * BuildLine cuts each line into pieces, orders them for the screen and measures them. All widths
 * come from MeasureUtf8, which sets up the font through PreparedFont, the call the drawing side
 * uses as well. Finished layouts are immutable and shared from a least-recently-used cache.
 * ShapedTextMeasurer runs the same path and converts the result back to layout units.
 */
#include "desktop/text/text_shaper.h"

#include <algorithm>
#include <cmath>

#include "desktop/text/bidi.h"

namespace desktop {

namespace {

constexpr size_t kMaxCachedLayouts = 2048;

// These are the only characters a line may break at; a no-break space (U+00A0) counts as part of a
// word.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Gives the four-letter script tag used for shaping. The fallback face has no script of its own,
// so the direction decides: right to left is shaped as Hebrew, otherwise as Latin.
const char* ScriptOf(Face face, bool rightToLeft) {
  if (face == Face::Hebrew || (face == Face::Fallback && rightToLeft)) return "Hebr";
  if (face == Face::Emoji) return "Zyyy";
  return "Latn";
}

}  // namespace

// The range is clamped to the text, and an empty one gives an empty string. U+05D0 takes the
// two-byte branch: 0xC0 | 0x17 = 0xD7, then 0x80 | 0x10 = 0x90.
std::string EncodeUtf8(const std::u32string& text, size_t begin, size_t end) {
  std::string out;
  end = std::min(end, text.size());
  for (size_t i = begin; i < end; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TextShaper::TextShaper(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {}

// Characters without a face of their own copy the one before, else the first later character that
// has one, else Latin. Other characters ask the font library, and a variation selector right after
// them may override the answer.
Face TextShaper::SegmentFace(const std::u32string& paragraph, size_t i, const Face* previous) {
  char32_t c = paragraph[i];
  if (TakesNeighbourFace(c)) {
    // Spaces take the face of the text around them (never the emoji face, which has none).
    bool space = IsSpace(c) || c == 0x00A0;
    if (previous && !(space && *previous == Face::Emoji)) return *previous;
    // Looks ahead to the end of the paragraph, which can lie beyond the line being built.
    for (size_t k = i + 1; k < paragraph.size(); ++k)
      if (!TakesNeighbourFace(paragraph[k])) {
        Face next = fonts_->FaceFor(paragraph[k]);
        return space && next == Face::Emoji ? Face::Latin : next;
      }
    return Face::Latin;
  }
  // A variation selector after a character asks for its emoji or its text look.
  bool next16 = i + 1 < paragraph.size() && paragraph[i + 1] == 0xFE0F;
  bool next15 = i + 1 < paragraph.size() && paragraph[i + 1] == 0xFE0E;
  Face face = fonts_->FaceFor(c);
  // The emoji look is granted only if the emoji font has the glyph; otherwise the character keeps
  // its text face.
  if (next16 && face != Face::Emoji && fonts_->HasFace(Face::Emoji)) {
    TTF_Font* emoji = fonts_->Get(Face::Emoji, 0, false);
    if (emoji && TTF_GlyphIsProvided32(emoji, c)) return Face::Emoji;
  }
  if (next15 && face == Face::Emoji) return Face::Latin;
  return face;
}

// Joins neighbouring characters of equal face and level, so the pieces cover the range in logical
// order without gaps. Faces Latin, Latin, Hebrew with levels 0, 0, 1 give [0, 2) and [2, 3). A
// change of level alone also cuts, since each piece is shaped in one direction.
std::vector<TextShaper::Piece> TextShaper::Pieces(const std::u32string& paragraph, const std::vector<uint8_t>& levels,
                                                  size_t begin, size_t end) {
  std::vector<Piece> pieces;
  Face previous = Face::Latin;
  for (size_t i = begin; i < end; ++i) {
    // The first character gets no previous face, so a line does not depend on the text before its
    // start.
    Face face = SegmentFace(paragraph, i, i > begin ? &previous : nullptr);
    previous = face;
    if (!pieces.empty() && pieces.back().face == face && pieces.back().level == levels[i]) {
      pieces.back().end = i + 1;
    } else {
      pieces.push_back({i, i + 1, face, levels[i]});
    }
  }
  return pieces;
}

// Direction and script are settings of the font object itself, so they are set on every call. Use
// the font before preparing the same one for the other direction.
TTF_Font* TextShaper::PreparedFont(Face face, bool rightToLeft, int pixelSize, bool bold) {
  TTF_Font* font = fonts_->Get(face, pixelSize, bold);
  if (!font) return nullptr;
  TTF_SetFontDirection(font, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(font, ScriptOf(face, rightToLeft));
  return font;
}

// Empty text, a missing font and a failed measurement all count as width 0, so layout goes on
// without the piece. Emoji widths are scaled by the factor the renderer applies to the drawn
// glyphs.
float TextShaper::MeasureUtf8(const std::string& utf8, Face face, bool rightToLeft, int pixelSize, bool bold) {
  if (utf8.empty()) return 0;
  TTF_Font* font = PreparedFont(face, rightToLeft, pixelSize, bold);
  if (!font) return 0;
  int width = 0, height = 0;
  if (TTF_SizeUTF8(font, utf8.c_str(), &width, &height) != 0) return 0;
  float scale = face == Face::Emoji ? fonts_->EmojiScale(pixelSize, bold) : 1.0f;
  return static_cast<float>(width) * scale;
}

float TextShaper::Width(const TextSegment& segment, int pixelSize, bool bold) {
  return MeasureUtf8(segment.utf8, segment.face, segment.rightToLeft, pixelSize, bold);
}

// Reorders whole pieces only; the characters inside a piece stay in logical order and the font's
// direction takes care of them. An odd level means right to left. An empty range gives a line
// without segments, which still counts towards the height.
TextLine TextShaper::BuildLine(const std::u32string& paragraph, const std::vector<uint8_t>& levels, size_t begin,
                               size_t end, uint8_t baseLevel, int pixelSize, bool bold) {
  TextLine line;
  std::vector<Piece> pieces = Pieces(paragraph, levels, begin, end);
  std::vector<uint8_t> pieceLevels;
  for (const Piece& piece : pieces) pieceLevels.push_back(piece.level);
  for (int index : VisualOrder(pieceLevels, baseLevel)) {
    const Piece& piece = pieces[index];
    TextSegment segment;
    segment.utf8 = EncodeUtf8(paragraph, piece.begin, piece.end);
    segment.face = piece.face;
    segment.rightToLeft = piece.level % 2 == 1;
    segment.width = MeasureUtf8(segment.utf8, segment.face, segment.rightToLeft, pixelSize, bold);
    line.width += segment.width;
    line.segments.push_back(std::move(segment));
  }
  return line;
}

void TextShaper::LayoutParagraph(const std::u32string& paragraph, TextLayout& layout, BaseDirection direction,
                                 float maxWidth) {
  uint8_t baseLevel = 0;
  std::vector<uint8_t> levels = ParagraphLevels(paragraph, direction, baseLevel);
  // Cuts the range into pieces as BuildLine does, so that fitting uses the same faces and
  // directions as the finished line.
  auto rangeWidth = [&](size_t begin, size_t end) {
    float width = 0;
    for (const Piece& piece : Pieces(paragraph, levels, begin, end))
      width += MeasureUtf8(EncodeUtf8(paragraph, piece.begin, piece.end), piece.face, piece.level % 2 == 1,
                           layout.pixelSize, layout.bold);
    return width;
  };
  // Every path through this method emits at least once, so an empty paragraph still yields a line.
  // The layout's width grows to the widest line over all paragraphs.
  auto emit = [&](size_t begin, size_t end) {
    while (end > begin && IsSpace(paragraph[end - 1])) --end;  // trailing spaces take no room
    TextLine line = BuildLine(paragraph, levels, begin, end, baseLevel, layout.pixelSize, layout.bold);
    layout.width = std::max(layout.width, line.width);
    layout.lines.push_back(std::move(line));
  };
  if (maxWidth <= 0) {
    emit(0, paragraph.size());
    return;
  }
  // Greedy filling: words (and the spaces before them) join the line while they fit; a word
  // wider than the whole width stands on a line of its own.
  size_t lineBegin = 0;
  float lineWidth = 0;
  size_t i = 0;
  while (i < paragraph.size()) {
    size_t spacesBegin = i;
    while (i < paragraph.size() && IsSpace(paragraph[i])) ++i;
    size_t wordBegin = i;
    while (i < paragraph.size() && !IsSpace(paragraph[i])) ++i;
    if (wordBegin == i) break;  // only trailing spaces left
    float spaces = spacesBegin < wordBegin ? rangeWidth(spacesBegin, wordBegin) : 0;
    float word = rangeWidth(wordBegin, i);
    bool lineHasWords = lineWidth > 0;
    // With a limit of 100, spaces of 5 and words of 40, 50 and 30, the line grows to 40, then 95;
    // 130 would not fit, so the third word starts a new line at width 30. The 0.01 absorbs float
    // rounding when a text is wrapped to exactly its own measured width.
    if (lineHasWords && lineWidth + spaces + word > maxWidth + 0.01f) {
      // The line ends before the spaces and the next begins after them, so spaces at a break
      // belong to neither.
      emit(lineBegin, spacesBegin);
      lineBegin = wordBegin;
      lineWidth = word;
    } else {
      lineWidth += spaces + word;
    }
  }
  emit(lineBegin, paragraph.size());
}

// The width is keyed in quarter pixels: 100 and 100.1 both become 400 and share the layout made
// first.
std::shared_ptr<const TextLayout> TextShaper::Layout(std::string_view text, int pixelSize, bool bold,
                                                     BaseDirection direction, float maxWidth) {
  pixelSize = std::max(pixelSize, 1);
  std::string key(text);
  key += '\x1f' + std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(static_cast<int>(direction)) +
         std::to_string(static_cast<int>(std::lround(maxWidth * 4)));
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
  }
  auto layout = std::make_shared<TextLayout>();
  layout->pixelSize = pixelSize;
  layout->bold = bold;
  std::u32string all = engine::DecodeUtf8(text);
  size_t start = 0;
  // Runs once more than there are newlines, so "a\n" gives two lines, the second one empty, and
  // empty text gives one.
  while (true) {
    size_t newline = all.find(U'\n', start);
    std::u32string paragraph = all.substr(start, newline == std::u32string::npos ? std::u32string::npos : newline - start);
    // Drops the carriage return of a CRLF line end so that it is neither measured nor drawn.
    if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.pop_back();
    LayoutParagraph(paragraph, *layout, direction, maxWidth);
    if (newline == std::u32string::npos) break;
    start = newline + 1;
  }
  recent_.emplace_front(key, layout);
  byKey_[key] = recent_.begin();
  // One layout is added per call, so removing one is enough. Callers that still hold the removed
  // layout keep it alive through their shared pointer.
  if (recent_.size() > kMaxCachedLayouts) {
    byKey_.erase(recent_.back().first);
    recent_.pop_back();
  }
  return layout;
}

// Size 0.5 gives 24 pixels and a factor of 48; size 30.4 gives 30 and about 0.987. The factor uses
// the rounded size, so dividing by it takes the rounding out again. A size of 0 or less gives the
// defaults, 1 and 1.
LayoutScale LayoutScaleFor(float fontSize) {
  constexpr float kSmallest = 24;
  if (fontSize <= 0) return {};
  float target = std::max(fontSize, kSmallest);
  int pixelSize = static_cast<int>(std::lround(target));
  return {pixelSize, static_cast<float>(pixelSize) / fontSize};
}

// Only the width goes through pixels and back; the height is the line count times the line height
// in layout units. At size 0.5 and spacing 1, two lines with the widest at 96 pixels measure 96 /
// 48 = 2 by 2 * 0.625 = 1.25.
engine::Vec2 ShapedTextMeasurer::Measure(std::string_view text, const engine::TextStyle& style, float maxWidth) const {
  if (text.empty() || style.fontSize <= 0) return {0, 0};
  LayoutScale scale = LayoutScaleFor(style.fontSize);
  auto layout = shaper_->Layout(text, scale.pixelSize, style.bold, BaseDirection::Auto, maxWidth > 0 ? maxWidth * scale.unitsToPixels : 0);
  return {layout->width / scale.unitsToPixels, LineHeight(style) * static_cast<float>(layout->lines.size())};
}

}  // namespace desktop
