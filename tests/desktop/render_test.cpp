// Pixels of headless screenshots: bidi order, word wrapping, colour emoji, masks, fills and
// nine-slice borders.
#include <gtest/gtest.h>

#include "desktop/png_writer.h"
#include "desktop_fixture.h"
#include "engine/runtime.h"
#include "engine/text_measurer.h"

using namespace desktop_testing;

namespace {

// Ink columns of one object's rectangle on the shot.
std::vector<Span> InkRuns(const Picture& shot, const Box& box, int minGap) {
  // The spans count from the box's left edge, not from the screen's, so spans of different boxes
  // compare only as widths.
  return Runs(shot.InkColumns(box.left, box.top, box.right, box.bottom), minGap);
}

// Measures from the first inked column to the last, so gaps between letters count and the empty
// margins of the box do not; a box without ink gives 0.
int InkWidth(const Picture& shot, const Box& box) {
  auto runs = InkRuns(shot, box, 1);
  return runs.empty() ? 0 : runs.back().end - runs.front().begin;
}

std::string TextObject(const std::string& name, float anchorY, const std::string& text, const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "rect": {"anchor": [0.5, )" + std::to_string(anchorY) +
         R"(], "size": [1000, 160]}, "components": [{"type": "Text", "text": ")" + text +
         R"(", "fontSize": 80, "rightToLeft": true)" + extra + "}]}";
}

}  // namespace

TEST(Render, DigitsInAHebrewLineStandLeftOfTheHebrewWord) {
  // The number and the word are also drawn alone, which gives reference widths for the two parts
  // of the mixed line without fixing any font measurements in the test.
  SceneFixture scene(TextObject("line", 0.8f, "רמה 12") + "," + TextObject("digits", 0.6f, "12") + "," +
                     TextObject("word", 0.4f, "רמה"));
  ASSERT_TRUE(scene.Started());
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  int digits = InkWidth(*shot, scene.ScreenRect("C/digits"));
  int word = InkWidth(*shot, scene.ScreenRect("C/word"));
  ASSERT_GT(std::abs(digits - word), 20) << "the two parts must be told apart by their widths";
  // The widest gap of the line is the space between its two parts.
  auto runs = InkRuns(*shot, scene.ScreenRect("C/line"), 1);
  ASSERT_GE(runs.size(), 2u);
  size_t space = 0;
  // Index i stands for the gap between runs i and i + 1. With runs [0,10), [14,20) and [45,60) the
  // gaps are 4 and 25, so `space` becomes 1, the left part is 20 wide and the right part 15.
  for (size_t i = 1; i + 1 < runs.size(); ++i)
    if (runs[i + 1].begin - runs[i].end > runs[space + 1].begin - runs[space].end) space = i;
  EXPECT_NEAR(runs[space].end - runs.front().begin, digits, 3) << "the left part is the number";
  EXPECT_NEAR(runs.back().end - runs[space + 1].begin, word, 3) << "the right part is the Hebrew word";
}

TEST(Render, AHebrewParagraphWrapsAtWordBoundaries) {
  SceneFixture scene(
      R"({"name": "paragraph", "rect": {"anchor": [0.5, 0.7], "size": [1000, 600]}, "components": [{"type": "Text",
          "text": "שלום שלום שלום שלום שלום", "fontSize": 60, "rightToLeft": true, "alignment": "UpperRight"}]},)"
      R"({"name": "two", "rect": {"anchor": [0.5, 0.3], "size": [1000, 100]}, "components": [{"type": "Text",
          "text": "שלום שלום", "fontSize": 60, "rightToLeft": true, "wrap": false}]})");
  ASSERT_TRUE(scene.Started());
  // Room for two words a line, not three.
  engine::TextStyle style{60, false, 1};
  auto& measurer = scene.App().GameRuntime().Measurer();
  float two = measurer.Measure("שלום שלום", style, 0).x, three = measurer.Measure("שלום שלום שלום", style, 0).x;
  // A width halfway between two and three words leaves a margin on both sides whatever the font
  // measures, so five words have to break as two, two and one.
  scene.Find("C/paragraph")->SetSize({(two + three) / 2, 600});
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  Box box = scene.ScreenRect("C/paragraph");
  // Fewer than 8 blank rows do not split a line, so small gaps within the letters are not taken
  // for line spacing.
  auto lines = Runs(shot->InkRows(box.left, box.top, box.right, box.bottom), 8);
  ASSERT_EQ(lines.size(), 3u);
  int twoWords = InkWidth(*shot, scene.ScreenRect("C/two"));
  std::vector<int> rightEdges;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The row spans count from the top of the paragraph's box, so that offset is added back to get
    // screen rows.
    Box line{box.left, box.top + lines[i].begin, box.right, box.top + lines[i].end};
    auto runs = InkRuns(*shot, line, 1);
    ASSERT_FALSE(runs.empty());
    rightEdges.push_back(runs.back().end);
    if (i < 2) EXPECT_NEAR(InkWidth(*shot, line), twoWords, 3) << "line " << i << " holds two whole words";
    else EXPECT_LT(InkWidth(*shot, line), twoWords * 0.6) << "the last line holds the fifth word";
  }
  // The full first line is compared with the one-word last line because their right edges would
  // lie far apart if the lines were aligned on the left. Both lines begin with the same letter, so
  // the ink ends at the same place within it.
  EXPECT_NEAR(rightEdges[0], rightEdges[2], 2) << "right-to-left lines align on the right";
}

TEST(Render, EmojiDrawInColour) {
  SceneFixture scene(TextObject("emoji", 0.5f, "😀"));
  ASSERT_TRUE(scene.Started());
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  Box box = scene.ScreenRect("C/emoji");
  int coloured = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      Rgb p = shot->At(x, y);
      // White, grey or black pixels have a saturation of 0, so a glyph drawn without its colours
      // adds nothing to the count.
      coloured += p.Saturation() > 100 && p.r > 150 && p.g > 100;  // the face's yellow
    }
  EXPECT_GT(coloured, 1000);
}

TEST(Render, AMaskClipsItsChildren) {
  SceneFixture scene(R"({"name": "mask", "rect": {"anchor": [0.5, 0.5], "size": [400, 400]},
      "components": [{"type": "Image", "color": "#FFFFFF"}, {"type": "Mask"}],
      "children": [{"name": "child", "rect": {"anchor": [1, 1], "size": [400, 400]},
                    "components": [{"type": "Image", "color": "#FF0000"}]}]})");
  ASSERT_TRUE(scene.Started());
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  Box mask = scene.ScreenRect("C/mask");  // 340..740 by 760..1160; the child covers 540..940 by 560..960
  auto red = [&](int x, int y) { Rgb p = shot->At(x, y); return p.r > 200 && p.g < 60 && p.b < 60; };
  // This point and the next two, (730,770), (750,770) and (730,750), lie within the child's
  // rectangle, so the mask alone decides whether red shows there.
  EXPECT_TRUE(red(mask.right - 10, mask.top + 10)) << "inside the mask";
  EXPECT_FALSE(red(mask.right + 10, mask.top + 10)) << "right of the mask";
  EXPECT_FALSE(red(mask.right - 10, mask.top - 10)) << "above the mask";
  EXPECT_EQ(shot->At(mask.right + 100, mask.top - 100).b, 0x41) << "the background shows outside";
  // This corner, (350,1150), lies outside the red child, so a red channel of 255 can come only
  // from the mask's white image.
  EXPECT_EQ(shot->At(mask.left + 10, mask.bottom - 10).r, 255) << "the mask's own picture";
}

TEST(Render, FillsCoverTheAskedPart) {
  SceneFixture scene(R"({"name": "bar", "rect": {"anchor": [0.5, 0.7], "size": [400, 100]},
      "components": [{"type": "Image", "color": "#FFFFFF", "imageType": "Filled", "fillAmount": 0.25}]},
     {"name": "pie", "rect": {"anchor": [0.5, 0.3], "size": [400, 400]},
      "components": [{"type": "Image", "color": "#FFFFFF", "imageType": "Filled", "fillMethod": "Radial360",
                      "fillOrigin": 2, "fillAmount": 0.25}]})");
  ASSERT_TRUE(scene.Started());
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  // The background's brightness is 43, so 200 clearly separates the white fill from an unfilled
  // part.
  auto lit = [&](int x, int y) { return shot->At(x, y).Brightness() > 200; };
  Box bar = scene.ScreenRect("C/bar");
  int middle = (bar.top + bar.bottom) / 2;
  // A quarter of 400 pixels ends 100 from the left, and the two samples stand 10 pixels on either
  // side of that edge.
  EXPECT_TRUE(lit(bar.left + 90, middle));
  EXPECT_FALSE(lit(bar.left + 110, middle)) << "a quarter of the bar from the left";
  // A quarter turn clockwise from the top: the upper right quarter only.
  Box pie = scene.ScreenRect("C/pie");
  int cx = (pie.left + pie.right) / 2, cy = (pie.top + pie.bottom) / 2;
  // Screen y grows downwards, so cy - 100 is above the centre. One sample in each quarter shows
  // both where the fill starts and which way it turns.
  EXPECT_TRUE(lit(cx + 100, cy - 100));
  EXPECT_FALSE(lit(cx - 100, cy - 100));
  EXPECT_FALSE(lit(cx + 100, cy + 100));
  EXPECT_FALSE(lit(cx - 100, cy + 100));
}

TEST(Render, NineSliceBordersKeepTheirSizeWhenStretched) {
  testing_support::TempContent pictures;
  // A 30x30 picture: a red frame 10 pixels wide around a blue middle.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_ARGB8888);
  // The whole surface is filled with red first and the blue centre painted over it, which leaves
  // the frame.
  SDL_FillRect(frame, nullptr, 0xFFFF0000);
  SDL_Rect centre{10, 10, 10, 10};
  SDL_FillRect(frame, &centre, 0xFF0000FF);
  std::string error;
  // The picture and its sprites.json are written before the fixture is made, because its
  // constructor already starts the game.
  ASSERT_TRUE(desktop::WriteFile(pictures.Path() + "/Images/frame.png", desktop::EncodePng(frame), error));
  SDL_FreeSurface(frame);
  pictures.Write("Images/sprites.json",
                 R"({"sprites": {"UI/frame": {"file": "frame.png", "size": [30, 30], "border": [10, 10, 10, 10]}}})");
  // The scene comes from its own folder; the picture from the second one.
  SceneFixture scene(R"({"name": "panel", "rect": {"anchor": [0.5, 0.5], "size": [600, 200]},
      "components": [{"type": "Image", "sprite": "UI/frame", "imageType": "Sliced"}]})",
                     {pictures.Path()});
  ASSERT_TRUE(scene.Started());
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  Box panel = scene.ScreenRect("C/panel");
  auto red = [&](int x, int y) { Rgb p = shot->At(x, y); return p.r > 200 && p.b < 60; };
  auto blue = [&](int x, int y) { Rgb p = shot->At(x, y); return p.b > 200 && p.r < 60; };
  int middle = (panel.top + panel.bottom) / 2;
  EXPECT_TRUE(red(panel.left + 5, middle));
  // Plain stretching to 600x200 would widen the red to 200 pixels at the sides and about 67 at the
  // top, so blue at 15 pixels shows that the border kept its size.
  EXPECT_TRUE(blue(panel.left + 15, middle)) << "the frame stays 10 pixels wide";
  EXPECT_TRUE(blue(panel.right - 15, middle));
  EXPECT_TRUE(red(panel.right - 5, middle));
  // Halfway along the top edge the stretched part of the border is sampled, which has to keep its
  // height of 10 pixels while its width grows.
  EXPECT_TRUE(red(panel.left + 300, panel.top + 5));
  EXPECT_TRUE(blue(panel.left + 300, panel.top + 15));
}

TEST(Render, SvgPicturesDraw) {
  testing_support::TempContent pictures;
  // The drawing is 10x10, its sprite is declared as 64x64 and the object is 200x200, so the
  // picture is also scaled up on its way to the screen.
  pictures.Write("Images/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
      <rect x="0" y="0" width="10" height="10" fill="#00FF00"/></svg>)");
  pictures.Write("Images/sprites.json", R"({"sprites": {"UI/dot": {"file": "dot.svg", "size": [64, 64]}}})");
  SceneFixture scene(R"({"name": "dot", "rect": {"anchor": [0.5, 0.5], "size": [200, 200]},
      "components": [{"type": "Image", "sprite": "UI/dot"}]})",
                     {pictures.Path()});
  ASSERT_TRUE(scene.Started());
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  Box dot = scene.ScreenRect("C/dot");
  Rgb inside = shot->At(dot.left + 10, dot.top + 10);
  EXPECT_TRUE(inside.g > 200 && inside.r < 60) << inside.r << "," << inside.g << "," << inside.b;
  // 0x41 is the blue channel of the background, whereas the green picture has no blue, so the
  // exact value shows that the picture stops at its rectangle.
  EXPECT_EQ(shot->At(dot.left - 10, dot.top + 10).b, 0x41) << "nothing beyond the picture";
}
