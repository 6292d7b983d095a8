/*
 * Builds small trees of rect objects, lets the layout run and compares the resulting edges and
 * sizes with sums worked out by hand. Layout normally happens inside a frame, so tests set up the
 * tree first, advance one frame and then read; a forced rebuild does the same without a frame.
 * Positions are converted to distances from the parent's top-left corner, so that expected values
 * read like padding and spacing.
 */
#include <gtest/gtest.h>

#include "engine/layout_system.h"
#include "engine/runtime.h"
#include "engine/text_measurer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_components.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"

using namespace engine;

namespace {
SceneObject* Box(SceneObject* parent, const char* name, Vec2 size) {
  SceneObject* box = parent->CreateChild(name, true);
  box->SetSize(size);
  return box;
}
// Left and top edges of an object inside its parent, in the parent's top-left space.
Vec2 TopLeft(const SceneObject* o) {
  // The pivot's share of the size leads from the object's position to its edges, and y is turned
  // to run downwards. A 100x200 child with a central pivot at (-290, 320), in an 800x1000 parent
  // centred on its origin, gives x = -290 - 50 + 400 = 60 and y = 500 - (320 + 100) = 80. The
  // object must have a parent, and its own scale and rotation are not taken into account.
  Rect parent = o->Parent()->LocalRect();
  Vec3 p = o->LocalPosition();
  Vec2 size = o->RectSize();
  return {p.x - o->Layout().pivot.x * size.x - parent.x,
          (parent.y + parent.height) - (p.y + (1 - o->Layout().pivot.y) * size.y)};
}
}  // namespace

TEST(Layout, VerticalGroupStacksChildrenInsideItsPadding) {
  Runtime runtime;
  SceneObject* panel = runtime.CreateObject("panel", nullptr, true);
  panel->SetSize({800, 1000});
  auto* group = panel->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom, as the expected position and width below show. The
  // uneven values would expose two sides being swapped.
  group->padding = {60, 255, 80, 40};
  group->spacing = 20;
  group->childControlWidth = true;
  group->childForceExpandHeight = false;
  SceneObject* a = Box(panel, "a", {100, 200});
  SceneObject* b = Box(panel, "b", {100, 100});
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(TopLeft(a), (Vec2{60, 80}));
  // Top padding 80, the first child's height 200 and spacing 20 put the second child at 300.
  EXPECT_EQ(TopLeft(b), (Vec2{60, 300}));
  EXPECT_FLOAT_EQ(a->RectSize().x, 800 - 60 - 255);
  EXPECT_FLOAT_EQ(b->RectSize().y, 100);
}

TEST(Layout, GridFillsRowsFromTheUpperLeftAndInactiveChildrenTakeNoCell) {
  Runtime runtime;
  SceneObject* board = runtime.CreateObject("board", nullptr, true);
  board->SetSize({330, 330});
  auto* grid = board->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->spacing = {10, 10};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  std::vector<SceneObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Box(board, "cell", {1, 1}));
  // The second child gives up its cell, so the later ones move up by one: the third takes column
  // two at x 110, and the fifth opens row two at y 110.
  cells[1]->SetActive(false);
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(TopLeft(cells[0]), (Vec2{0, 0}));
  EXPECT_EQ(TopLeft(cells[2]), (Vec2{110, 0}));
  EXPECT_EQ(TopLeft(cells[3]), (Vec2{220, 0}));
  EXPECT_EQ(TopLeft(cells[4]), (Vec2{0, 110}));
  EXPECT_EQ(cells[4]->RectSize(), (Vec2{100, 100}));
}

TEST(Layout, FitterSizesToContentAndForceRebuildNeedsNoFrame) {
  Runtime runtime;
  SceneObject* list = runtime.CreateObject("list", nullptr, true);
  list->SetSize({500, 10});
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  group->padding = {0, 0, 10, 10};
  group->spacing = 5;
  group->childForceExpandHeight = false;
  list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  for (int i = 0; i < 3; ++i) Box(list, "row", {500, 50});
  // The starting height of 10 must become 180 here, with no frame run in between. Group and fitter
  // sit on the same object: the group sums up the rows and the fitter applies the sum.
  group->ForceRebuild();
  EXPECT_FLOAT_EQ(list->RectSize().y, 10 + 50 * 3 + 5 * 2 + 10);
}

TEST(Layout, CameraCanvasCoversTheViewAndGrowsToTheScreenAspect) {
  Runtime runtime;
  runtime.SetScreenSize({540, 1170});
  SceneObject* cameraObject = runtime.CreateObject("Main Camera");
  cameraObject->SetLocalPosition({0, 0, -10});
  cameraObject->AddComponent<Camera>()->orthographicSize = 5;
  SceneObject* canvas = runtime.CreateObject("Canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  runtime.AdvanceFrame(0.016);
  EXPECT_FLOAT_EQ(canvas->RectSize().x, 1080);
  // The width stays 1080 and the height follows the screen: 1080 * 1170 / 540 = 2340.
  EXPECT_FLOAT_EQ(canvas->RectSize().y, 2340);
  Vec2 corners[4];
  canvas->WorldCorners(corners);
  EXPECT_NEAR(corners[1].y, 5, 1e-4);  // the top edge is the top of the camera's view
  EXPECT_NEAR(canvas->Position().z, 0, 1e-4);
  Vec2 top = runtime.MainCamera()->WorldToScreenPoint({0, 5, 0}, runtime.ScreenSize());
  // Screen y counts from the top, so the upper edge of the view maps to 0.
  EXPECT_NEAR(top.y, 0, 1e-3);
}

TEST(Layout, WrappedTextGrowsItsFittedHeightWithTheWidth) {
  Runtime runtime;
  SceneObject* label = runtime.CreateObject("label", nullptr, true);
  label->SetSize({300, 10});
  auto* text = label->AddComponent<Text>();
  text->text = "many words that will surely not fit on one short line";
  text->fontSize = 40;
  label->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  runtime.AdvanceFrame(0.016);
  float narrow = label->RectSize().y;
  // At 3000 wide the text fits on one line. The old height is passed in unchanged, so the drop to
  // one line height comes from the fitter.
  label->SetSize({3000, narrow});
  runtime.AdvanceFrame(0.016);
  EXPECT_GT(narrow, label->RectSize().y);
  EXPECT_FLOAT_EQ(label->RectSize().y, runtime.Measurer().LineHeight({40, false, 1}));
}
