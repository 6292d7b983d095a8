// Drawing on a budget: frames that would show the same picture are not drawn, drawings kept at
// their drawn size look like the direct ones (nine-slice images without hairlines, turned
// pictures without dark corners), and only truly opaque pictures hide what lies behind them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop_fixture.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using namespace desktop_testing;

namespace {

// Nine-slice pictures of 40x40 with borders of 12: an orange rounded frame around a half-white
// middle, and a blue rounded panel opaque inside; a green square with a transparent hole; an
// opaque gradient.
void WritePictures(const testing_support::TempContent& pictures) {
  pictures.Write("Images/frame.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
      <rect x="0" y="0" width="40" height="40" rx="10" fill="#F2A900"/>
      <rect x="12" y="12" width="16" height="16" fill="#FFFFFF" fill-opacity="0.5"/></svg>)");
  pictures.Write("Images/holed.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
      <path d="M0 0H64V64H0Z M24 24V40H40V24Z" fill="#00C000" fill-rule="evenodd"/></svg>)");
  pictures.Write("Images/solid.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
      <rect x="0" y="0" width="40" height="40" rx="10" fill="#3060C0"/></svg>)");
  pictures.Write("Images/photo.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
      <defs><linearGradient id="g"><stop offset="0" stop-color="#FF4000"/><stop offset="1" stop-color="#00A0FF"/></linearGradient></defs>
      <rect x="0" y="0" width="64" height="64" fill="url(#g)"/></svg>)svg");
  pictures.Write("Images/sprites.json", R"({"sprites": {
      "UI/frame": {"file": "frame.svg", "size": [40, 40], "border": [12, 12, 12, 12]},
      "UI/solid": {"file": "solid.svg", "size": [40, 40], "border": [12, 12, 12, 12]},
      "UI/holed": {"file": "holed.svg", "size": [64, 64]},
      "UI/photo": {"file": "photo.svg", "size": [64, 64]}}})");
}

// The share of pixels whose colour differs by more than `step` in some channel.
double ShareDiffering(const Picture& a, const Picture& b, int step) {
  long long differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      Rgb p = a.At(x, y), q = b.At(x, y);
      if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > step) ++differing;
    }
  return static_cast<double>(differing) / (static_cast<double>(a.Width()) * a.Height());
}

int LargestStep(const Picture& a, const Picture& b) {
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      Rgb p = a.At(x, y), q = b.At(x, y);
      largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return largest;
}

// Panels at fractional places and sizes (tinted, faded, opaque inside), stretched pictures (one
// of them opaque and faded) and a text in a scaled parent: everything the drawing cache keeps.
const char* kKeptScene = R"(
  {"name": "panel", "rect": {"anchor": [0.5, 0.75], "position": [0.3, 0.6], "size": [613.7, 251.3]},
   "components": [{"type": "Image", "sprite": "UI/frame", "imageType": "Sliced"}]},
  {"name": "tinted", "rect": {"anchor": [0.5, 0.5], "position": [-0.45, 0.2], "size": [301.3, 97.9]},
   "components": [{"type": "Image", "sprite": "UI/frame", "imageType": "Sliced", "color": "#80C0FF"}]},
  {"name": "solid", "rect": {"anchor": [0.5, 0.55], "position": [0.7, 0.3], "size": [700.6, 180.2]},
   "components": [{"type": "Image", "sprite": "UI/solid", "imageType": "Sliced", "alpha": 0.8}]},
  {"name": "solid_opaque", "rect": {"anchor": [0.5, 0.9], "position": [0.2, 0.7], "size": [500.4, 150.6]},
   "components": [{"type": "Image", "sprite": "UI/solid", "imageType": "Sliced", "color": "#FFE0C0"}]},
  {"name": "stretched", "rect": {"anchor": [0.3, 0.3], "size": [333.3, 177.7]},
   "components": [{"type": "Image", "sprite": "UI/holed"}]},
  {"name": "photo", "rect": {"anchor": [0.3, 0.12], "size": [401.5, 211.3]},
   "components": [{"type": "Image", "sprite": "UI/photo", "alpha": 0.6}]},
  {"name": "scaled", "rect": {"anchor": [0.7, 0.3], "size": [300, 120]}, "scale": [0.87, 0.87, 1],
   "children": [{"name": "label", "rect": {"size": [300, 120]},
                 "components": [{"type": "Text", "text": "שלב 24", "fontSize": 60, "rightToLeft": true}]}]})";

}  // namespace

TEST(RenderCache, AFrameThatShowsNothingNewIsNotDrawn) {
  SceneFixture scene(R"({"name": "timer", "rect": {"anchor": [0.5, 0.5], "size": [600, 120]},
      "components": [{"type": "Text", "text": "145.0", "fontSize": 80}]})");
  ASSERT_TRUE(scene.Started());
  auto first = scene.Shot();
  long long drawn = scene.App().Figures().frames.framesDrawn;
  for (int i = 0; i < 10; ++i) scene.App().RunFrame();
  EXPECT_EQ(scene.App().Figures().frames.framesDrawn, drawn) << "ten frames of the same picture";
  auto kept = scene.Shot();
  ASSERT_TRUE(first && kept && kept->Ok());
  EXPECT_EQ(LargestStep(*first, *kept), 0) << "the kept frame stays readable for screenshots";

  scene.Find("C/timer")->GetComponent<engine::Text>()->text = "144.9";
  auto changed = scene.Shot();
  EXPECT_EQ(scene.App().Figures().frames.framesDrawn, drawn + 1) << "a timer text changed";
  ASSERT_TRUE(changed && changed->Ok());
  EXPECT_GT(LargestStep(*first, *changed), 100);
}

TEST(RenderCache, KeptDrawingsLookLikeDirectOnesWithoutHairlines) {
  testing_support::TempContent pictures;
  WritePictures(pictures);
  SceneFixture scene(kKeptScene, {pictures.Path()});
  ASSERT_TRUE(scene.Started());
  scene.App().SetRedrawEveryFrame(true);
  auto direct = scene.Shot();  // the first sight of every drawing draws it directly
  scene.App().RunFrame();
  auto kept = scene.Shot();
  ASSERT_TRUE(direct && kept && kept->Ok());
  ASSERT_GT(scene.App().Figures().drawingBytes, 0u) << "the second frame keeps the drawings";
  EXPECT_LE(LargestStep(*direct, *kept), 3);
  // Across the middle of the frame every pixel is the frame's orange or its half-white middle:
  // no background shows between the patches.
  Box panel = scene.ScreenRect("C/panel");
  for (int x = panel.left + 1; x < panel.right - 1; ++x) {
    Rgb p = kept->At(x, (panel.top + panel.bottom) / 2);
    EXPECT_GT(p.r, 200) << "column " << x;
  }
  for (int y = panel.top + 1; y < panel.bottom - 1; ++y) {
    Rgb p = kept->At((panel.left + panel.right) / 2, y);
    EXPECT_GT(p.r, 200) << "row " << y;
  }
}

TEST(RenderCache, ATurnedPictureTurnsItsKeptDrawingAndLeavesItsCornersClear) {
  testing_support::TempContent pictures;
  WritePictures(pictures);
  SceneFixture scene(R"({"name": "red", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
      "components": [{"type": "Image", "color": "#FF0000"}]},
     {"name": "turned", "rect": {"anchor": [0.5, 0.5], "size": [500.5, 500.5]}, "rotation": 30,
      "components": [{"type": "Image", "sprite": "UI/photo"}]})",
                     {pictures.Path()});
  ASSERT_TRUE(scene.Started());
  scene.App().SetRedrawEveryFrame(true);
  auto direct = scene.Shot();
  scene.App().RunFrame();
  auto kept = scene.Shot();
  ASSERT_TRUE(direct && kept && kept->Ok());
  ASSERT_GT(scene.App().Figures().drawingBytes, 0u) << "the second frame turns the kept drawing";
  // The same picture; only its outline may land a pixel apart.
  EXPECT_LT(ShareDiffering(*direct, *kept, 40), 0.002);
  // Inside the square's bounds but outside the turned square: the background, not black.
  Box bounds = scene.ScreenRect("C/turned");
  Rgb corner = kept->At(bounds.left + 4, bounds.top + 4);
  EXPECT_TRUE(corner.r > 200 && corner.g < 60 && corner.b < 60) << corner.r << " " << corner.g << " " << corner.b;
}

TEST(RenderCache, OnlyOpaquePicturesHideWhatIsBehind) {
  testing_support::TempContent pictures;
  WritePictures(pictures);
  SceneFixture scene(R"({"name": "red", "rect": {"anchor": [0.5, 0.5], "size": [400, 400]},
      "components": [{"type": "Image", "color": "#FF0000"}]},
     {"name": "cover", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
      "components": [{"type": "Image", "sprite": "UI/holed"}]})",
                     {pictures.Path()});
  ASSERT_TRUE(scene.Started());
  auto shot = scene.Shot();
  ASSERT_TRUE(shot && shot->Ok());
  Rgb centre = shot->At(540, 960), corner = shot->At(20, 20);
  EXPECT_TRUE(centre.r > 200 && centre.g < 60) << "red through the hole of the full-screen picture";
  EXPECT_TRUE(corner.g > 150 && corner.r < 60) << "the picture itself";
}
