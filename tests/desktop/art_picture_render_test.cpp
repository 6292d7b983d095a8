// Emoji pictures and text cards: colour, bidi order, fitting and the refusals.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/artgen/picture_render.h"

namespace {

// An in-memory PNG with a read position, passed to cairo as the closure of ReadPng.
struct Png {
  std::vector<unsigned char> bytes;
  size_t at = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* png = static_cast<Png*>(closure);
  // Cairo expects exactly the requested number of bytes, so a request running past the end is an
  // error and not a short read. The check must come before the copy, which would otherwise read
  // beyond the buffer.
  if (png->at + length > png->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, png->bytes.data() + png->at, length);
  png->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// The decoded picture as unpremultiplied-enough ARGB words (the tests only compare channels).
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Pixels lie row after row without padding. Coordinates are not checked, so callers stay within
  // width and height.
  uint32_t At(int x, int y) const { return pixels[y * width + x]; }
  // For 0xFF102030 the four helpers give alpha 255, red 16, green 32 and blue 48.
  static int Alpha(uint32_t p) { return p >> 24; }
  static int Red(uint32_t p) { return (p >> 16) & 0xFF; }
  static int Green(uint32_t p) { return (p >> 8) & 0xFF; }
  static int Blue(uint32_t p) { return p & 0xFF; }
};

Picture Decode(const std::vector<unsigned char>& bytes) {
  Png png{bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &png);
  Picture picture;
  // On bad data cairo returns a surface in an error state, not null. The picture then stays 0 by
  // 0, which is why tests check the size or the ink before relying on pixels.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are copied one by one because the stride may be longer than the visible pixels. The
    // data belongs to the surface, so the copy has to finish before the surface is destroyed.
    for (int y = 0; y < picture.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

// The card's light text ink cut at its widest gap between columns: the widths of the word on the
// left and the word on the right.
struct TwoWords {
  int left = 0, right = 0;
};

// For inked columns 10, 11, 12, 30, 31 the widest step is from 12 to 30, so cut is 3 and the
// widths are 2 and 1. The gap between words must be wider than those between letters. With fewer
// than two inked columns both widths are 0.
TwoWords SplitAtWidestGap(const Picture& card) {
  std::vector<int> inked;
  for (int x = 0; x < card.width; ++x) {
    bool ink = false;
    for (int y = 0; y < card.height && !ink; ++y) ink = Picture::Red(card.At(x, y)) > 200;
    if (ink) inked.push_back(x);
  }
  if (inked.size() < 2) return {};
  size_t cut = 1;
  for (size_t i = 1; i < inked.size(); ++i)
    if (inked[i] - inked[i - 1] > inked[cut] - inked[cut - 1]) cut = i;
  return {inked[cut - 1] - inked.front(), inked.back() - inked[cut]};
}

// First and last columns with light text ink.
std::pair<int, int> InkSpan(const Picture& card) {
  // Both stay -1 when no column has ink, which callers must check before working out margins.
  int first = -1, last = -1;
  for (int x = 0; x < card.width; ++x) {
    for (int y = 0; y < card.height; ++y) {
      if (Picture::Red(card.At(x, y)) <= 200) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  }
  return {first, last};
}

// White on black makes the red channel alone enough to tell text from background, as the helpers
// above rely on.
artgen::CardStyle BlackCard(bool rightToLeft) {
  artgen::CardStyle style;
  style.rightToLeft = rightToLeft;
  style.background = "#000000";
  style.textColor = "#FFFFFF";
  return style;
}

TEST(ArtPictureRender, EmojiIsDrawnInColourOnATransparentSquare) {
  Picture apple = Decode(artgen::RenderEmojiPicture("🍎", 128));
  ASSERT_EQ(apple.width, 128);
  ASSERT_EQ(apple.height, 128);
  EXPECT_EQ(Picture::Alpha(apple.At(0, 0)), 0);
  // Only fully opaque pixels count, which leaves out the blended edge. The bound is an eighth of
  // the square, 2048 of 16384 pixels.
  int red = 0;
  for (uint32_t p : apple.pixels)
    if (Picture::Alpha(p) == 255 && Picture::Red(p) > 180 && Picture::Green(p) < 110 && Picture::Blue(p) < 110) ++red;
  EXPECT_GT(red, 128 * 128 / 8) << "an apple is mostly red";
}

// Each of these is several code points that form one picture: a variation selector, a joiner, a
// flag pair, a skin tone and a keycap. The test asks only that something is drawn.
TEST(ArtPictureRender, EmojiSequencesWithSelectorsAndJoinersDraw) {
  for (const char* emoji : {"❤️", "🐻‍❄️", "🇮🇱", "👍🏽", "#️⃣"})
    EXPECT_FALSE(artgen::RenderEmojiPicture(emoji, 64).empty()) << emoji;
}

// Refusal is an empty result. The cases are plain letters, no text, a size of zero, one that is
// too large, and bytes that are not valid UTF-8.
TEST(ArtPictureRender, EmojiRefusesWhatItCannotDrawInColour) {
  struct Case {
    std::string text;
    int size;
  };
  for (const Case& c : std::vector<Case>{{"abc", 64}, {"", 64}, {"🍎", 0}, {"🍎", 5000}, {"\xff\xfe", 64}})
    EXPECT_TRUE(artgen::RenderEmojiPicture(c.text, c.size).empty()) << c.text << " at " << c.size;
}

TEST(ArtPictureRender, CardKeepsBidiOrder) {
  struct Case {
    const char* text;
    bool rightToLeft;
    bool narrowWordOnTheLeft;
  };
  // "רמה 12": the number stands to the left of the Hebrew word. A Latin letter after a Hebrew
  // word goes left in a right-to-left paragraph and right in a left-to-right one.
  for (const Case& c : {Case{"רמה 12", true, true}, Case{"שלום a", true, true}, Case{"שלום a", false, false}}) {
    TwoWords words = SplitAtWidestGap(Decode(artgen::RenderTextCard(c.text, BlackCard(c.rightToLeft))));
    // A card that failed to render gives two zero widths, and the comparison below would then pass
    // for the left-to-right case.
    ASSERT_GT(words.left + words.right, 0) << c.text;
    // The number or single letter is narrower than the Hebrew word, so comparing widths tells
    // which side it landed on without reading any glyphs.
    EXPECT_EQ(words.left < words.right, c.narrowWordOnTheLeft)
        << c.text << (c.rightToLeft ? " right to left" : " left to right");
  }
}

TEST(ArtPictureRender, CardWrapsLongTextAndCentresIt) {
  std::string paragraph = "מה אוכלים בראש השנה כדי שתהיה שנה טובה ומתוקה לכל המשפחה";
  Picture card = Decode(artgen::RenderTextCard(paragraph, BlackCard(true)));
  ASSERT_EQ(card.width, 1024);
  auto [first, last] = InkSpan(card);
  ASSERT_GE(first, 0);
  // Columns count from 0, so ink ending at column 983 of 1024 leaves 1024 - 1 - 983 = 40 empty
  // columns on the right.
  int leftMargin = first, rightMargin = card.width - 1 - last;
  EXPECT_NEAR(leftMargin, rightMargin, 40) << "centred";
  EXPECT_GT(leftMargin, 40) << "inside the card's margin";
}

// The 400 letters have no space to wrap at, so the card is refused, not drawn with a broken word.
// A colour name in place of the "#" form and a zero width are refused in the same way, with an
// empty result.
TEST(ArtPictureRender, CardRefusesTextThatCannotFitAndBadColours) {
  EXPECT_TRUE(artgen::RenderTextCard(std::string(400, 'w'), BlackCard(false)).empty())
      << "a word longer than the card would have to be split";
  artgen::CardStyle badColour;
  badColour.textColor = "white";
  EXPECT_TRUE(artgen::RenderTextCard("abc", badColour).empty());
  artgen::CardStyle noSize;
  noSize.width = 0;
  EXPECT_TRUE(artgen::RenderTextCard("abc", noSize).empty());
}

}  // namespace
