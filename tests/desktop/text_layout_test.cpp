// Bidi runs, faces and visual order of laid-out lines.
#include <gtest/gtest.h>

#include "desktop/sdl_session.h"
#include "desktop/text/text_shaper.h"

namespace {

// The line's characters left to right on the screen: each segment in visual order, the
// characters of right-to-left segments reversed (the shaper lays them out that way).
std::string VisualText(const desktop::TextLine& line) {
  std::string out;
  for (const auto& segment : line.segments) {
    // Reversal works on whole code points, so a Hebrew letter or an emoji moves as one unit.
    // Reversing the UTF-8 bytes would tear them apart.
    std::u32string chars = engine::DecodeUtf8(segment.utf8);
    if (segment.rightToLeft) std::reverse(chars.begin(), chars.end());
    out += desktop::EncodeUtf8(chars);
  }
  return out;
}

struct TextLayoutTest : testing::Test {
  desktop::SdlSession sdl{false};
  // Declared after sdl, so the session exists before the shaper is made and outlives it on
  // teardown.
  std::shared_ptr<desktop::TextShaper> shaper =
      std::make_shared<desktop::TextShaper>(std::make_shared<desktop::FontLibrary>());
};

}  // namespace

TEST_F(TextLayoutTest, LinesRunInVisualOrder) {
  using desktop::BaseDirection;
  struct Case {
    const char* text;
    BaseDirection direction;
    const char* visual;
  };
  // In the first case the digits form a left-to-right segment that comes first on screen and keeps
  // its order, 12. The Hebrew segment follows with its space, and reversed it reads space, he,
  // mem, resh. The same text with a closing exclamation mark appears under both base directions,
  // because the mark lands on the left in one and on the right in the other.
  const Case cases[] = {
      {"רמה 12", BaseDirection::RightToLeft, "12 המר"},
      {"Level 12", BaseDirection::LeftToRight, "Level 12"},
      {"abc אבג def", BaseDirection::LeftToRight, "abc גבא def"},
      {"שלום world", BaseDirection::RightToLeft, "world םולש"},
      {"שלום, עולם!", BaseDirection::RightToLeft, "!םלוע ,םולש"},
      {"שלום, עולם!", BaseDirection::LeftToRight, "םלוע ,םולש!"},
      {"3 מילים ו-2 מספרים", BaseDirection::RightToLeft, "םירפסמ 2-ו םילימ 3"},
      {"א😀ב", BaseDirection::RightToLeft, "ב😀א"},
      // Found from the first strong letter.
      {"12 שלום, עולם!", BaseDirection::Auto, "!םלוע ,םולש 12"},
      {"Hello, עולם!", BaseDirection::Auto, "Hello, םלוע!"},
  };
  for (const Case& c : cases) {
    auto layout = shaper->Layout(c.text, 48, false, c.direction, 0);
    // Fatal on failure, since the next line reads lines[0].
    ASSERT_EQ(layout->lines.size(), 1u) << c.text;
    EXPECT_EQ(VisualText(layout->lines[0]), c.visual) << c.text;
  }
}

TEST_F(TextLayoutTest, EachRunTakesTheFaceThatHasItsGlyphs) {
  auto layout = shaper->Layout("מטבע 25😀", 48, false, desktop::BaseDirection::RightToLeft, 0);
  ASSERT_EQ(layout->lines.size(), 1u);
  std::map<std::string, desktop::Face> faces;
  // Keyed by text, so the expectations below do not depend on the order of the segments. The space
  // after the Hebrew word belongs to the Hebrew run and is part of its key.
  for (const auto& segment : layout->lines[0].segments) faces[segment.utf8] = segment.face;
  EXPECT_EQ(faces["מטבע "], desktop::Face::Hebrew);
  EXPECT_EQ(faces["25"], desktop::Face::Latin) << "the Hebrew face has no digits";
  EXPECT_EQ(faces["😀"], desktop::Face::Emoji);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndKeepsParagraphs) {
  constexpr auto kRtl = desktop::BaseDirection::RightToLeft;
  // The wrap limit is derived from a measured word, which keeps the test independent of the font's
  // real widths.
  float word = shaper->Layout("שלום", 40, false, kRtl, 0)->width;
  auto layout = shaper->Layout("שלום שלום שלום\nעולם", 40, false, kRtl, word * 2.5f);
  // Two words and a space fit in 2.5 word widths and a third does not, so the first paragraph
  // gives two lines. The newline starts the third.
  ASSERT_EQ(layout->lines.size(), 3u);
  // The space at which the line was broken is not part of either line.
  EXPECT_EQ(VisualText(layout->lines[0]), "םולש םולש");
  EXPECT_EQ(VisualText(layout->lines[1]), "םולש");
  EXPECT_EQ(VisualText(layout->lines[2]), "םלוע");
  // A word wider than the whole width stands alone rather than being cut.
  auto narrow = shaper->Layout("שלום שלום", 40, false, kRtl, word / 2);
  ASSERT_EQ(narrow->lines.size(), 2u);
  EXPECT_EQ(VisualText(narrow->lines[0]), "םולש");
}
