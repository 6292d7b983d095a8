// Lays text out: paragraphs split into bidi runs, each run cut where the drawing face changes,
// lines broken at word boundaries to fit a width, and each line's pieces put in visual order.
// Widths come from HarfBuzz shaping (SDL_ttf) of each piece in its own direction, so what is
// measured here is what the text renderer draws. Also the runtime's text measurer.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/text/bidi.h"
#include "desktop/text/font_library.h"
#include "engine/text_measurer.h"

namespace desktop {

// A piece of one line drawn with one face in one direction.
struct TextSegment {
  std::string utf8;
  Face face = Face::Latin;
  bool rightToLeft = false;
  float width = 0;  // pixels at the layout's size
};

struct TextLine {
  std::vector<TextSegment> segments;  // left to right on the screen
  float width = 0;
};

struct TextLayout {
  int pixelSize = 0;
  bool bold = false;
  std::vector<TextLine> lines;
  float width = 0;  // the widest line
};

// The pixel size a text of `fontSize` layout units is laid out at, and the factor from its
// units to those pixels: its own size, or larger for texts smaller than a readable size (world
// texts sized in world units), so that line breaks come from real glyph widths.
struct LayoutScale {
  int pixelSize = 1;
  float unitsToPixels = 1;
};
LayoutScale LayoutScaleFor(float fontSize);

class TextShaper {
 public:
  explicit TextShaper(std::shared_ptr<FontLibrary> fonts);

  // The text laid out at `pixelSize`, wrapped at word boundaries to `maxWidth` (no wrapping
  // when <= 0), every paragraph with that base direction. Cached.
  std::shared_ptr<const TextLayout> Layout(std::string_view text, int pixelSize, bool bold, BaseDirection direction,
                                           float maxWidth);
  // The width of a segment drawn at another pixel size.
  float Width(const TextSegment& segment, int pixelSize, bool bold);
  // The segment's font at a pixel size, set to shape in the segment's direction and script.
  TTF_Font* PreparedFont(Face face, bool rightToLeft, int pixelSize, bool bold);

  // Vertical metrics shared by measuring and drawing, in pixels of a line of `pixelSize`.
  static float LineHeight(float pixelSize, float lineSpacing) { return pixelSize * 1.25f * lineSpacing; }
  // The baseline below the top of a line: capitals centred on the line.
  static float Baseline(float pixelSize, float lineSpacing) {
    return LineHeight(pixelSize, lineSpacing) * 0.5f + pixelSize * 0.357f;
  }

  FontLibrary& Fonts() { return *fonts_; }

 private:
  struct Piece {
    size_t begin, end;  // code points of the paragraph
    Face face;
    uint8_t level;
  };
  std::vector<Piece> Pieces(const std::u32string& paragraph, const std::vector<uint8_t>& levels, size_t begin,
                            size_t end);
  // The face of one character; `previous` is the face of the character before it on the line.
  Face SegmentFace(const std::u32string& paragraph, size_t index, const Face* previous);
  float MeasureUtf8(const std::string& utf8, Face face, bool rightToLeft, int pixelSize, bool bold);
  void LayoutParagraph(const std::u32string& paragraph, TextLayout& layout, BaseDirection direction, float maxWidth);
  TextLine BuildLine(const std::u32string& paragraph, const std::vector<uint8_t>& levels, size_t begin, size_t end,
                     uint8_t baseLevel, int pixelSize, bool bold);

  std::shared_ptr<FontLibrary> fonts_;
  // Recently used layouts, most recent first.
  using Entry = std::pair<std::string, std::shared_ptr<const TextLayout>>;
  std::list<Entry> recent_;
  std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
};

// The runtime's measurer over the shaper: layout sizes in canvas units match the drawn text.
class ShapedTextMeasurer : public engine::TextMeasurer {
 public:
  explicit ShapedTextMeasurer(std::shared_ptr<TextShaper> shaper) : shaper_(std::move(shaper)) {}
  engine::Vec2 Measure(std::string_view text, const engine::TextStyle& style, float maxWidth) const override;
  float LineHeight(const engine::TextStyle& style) const override {
    return TextShaper::LineHeight(style.fontSize, style.lineSpacing);
  }

 private:
  std::shared_ptr<TextShaper> shaper_;
};

// Encodes code points as UTF-8.
std::string EncodeUtf8(const std::u32string& text, size_t begin = 0, size_t end = std::u32string::npos);

}  // namespace desktop
