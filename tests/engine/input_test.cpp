/*
 * Feeds pointer, text and key input to a runtime with one camera and one canvas, and checks which
 * objects react. Tests place images by screen pixel, add a button, field or tracer to them, send
 * input through the runtime's input object and run a frame before reading the result. Siblings
 * created later lie on top, so the order in which a test creates its areas decides which one a tap
 * reaches. Input state is kept by the runtime, and each test has a fresh one.
 */
#include <gtest/gtest.h>

#include "engine/draw_list.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"

using namespace engine;

namespace {

// Writes each pointer event with its object's name into a log shared by several tracers, which
// makes the order between objects comparable. The log must be set before the first event, because
// the handlers use it without a null check.
struct Tracer : ComponentOf<Tracer, Behaviour> {
  std::string KindName() const override { return "Tracer"; }
  std::vector<std::string>* log = nullptr;
  uint32_t PointerEvents() const override { return kPointerDown | kPointerUp | kPointerEnter | kPointerExit; }
  void OnPointerDown(PointerEvent&) override { log->push_back("down " + Object()->Name()); }
  void OnPointerUp(PointerEvent&) override { log->push_back("up " + Object()->Name()); }
  void OnPointerEnter(PointerEvent&) override { log->push_back("enter " + Object()->Name()); }
  void OnPointerExit(PointerEvent&) override { log->push_back("exit " + Object()->Name()); }
};

// A 1080x1920 screen showing a camera canvas of the same size: canvas units are pixels.
struct InputTest : testing::Test {
  Runtime runtime;
  SceneObject* canvas;
  InputTest() {
    SceneObject* camera = runtime.CreateObject("camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<Camera>();
    canvas = runtime.CreateObject("canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    // The canvas takes its size from the camera's view during a frame, so one has to run before
    // areas are placed on it.
    runtime.AdvanceFrame(0.016);
  }
  // An image of `size` centred at screen point `centre`.
  SceneObject* Area(SceneObject* parent, const char* name, Vec2 centre, Vec2 size) {
    SceneObject* o = parent->CreateChild(name, true);
    o->SetSize(size);
    // Screen y runs down from the top left, while canvas positions run up from the centre. Screen
    // point (200, 500) therefore becomes (-340, 460). This holds for a parent centred on the
    // screen; under any other parent the area is shifted by that parent's position.
    o->SetLocalPosition({centre.x - 540, 960 - centre.y, 0});
    o->AddComponent<Image>();
    return o;
  }
  // Press and release reach the same point before the frame runs, which makes a complete click
  // without any movement.
  void Tap(Vec2 p) {
    runtime.Input().PointerDown(p);
    runtime.Input().PointerUp(p);
    runtime.AdvanceFrame(0.016);
  }
};

}  // namespace

TEST_F(InputTest, TapGoesToTheTopmostButtonUnderThePointer) {
  int below = 0, above = 0;
  Area(canvas, "below", {540, 960}, {400, 400})->AddComponent<Button>()->onClick.AddListener([&] { ++below; });
  Area(canvas, "above", {540, 960}, {200, 200})->AddComponent<Button>()->onClick.AddListener([&] { ++above; });
  Tap({540, 960});
  // The upper button spans x 440 to 640 and the lower one 340 to 740, so x 400 hits just the lower
  // one.
  Tap({400, 960});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 1);
  Tap({1000, 100});
  EXPECT_EQ(above + below, 2);
}

TEST_F(InputTest, AScreenThatCatchesTouchesBlocksWhatIsBehindIt) {
  int taps = 0;
  Area(canvas, "button", {540, 960}, {200, 200})->AddComponent<Button>()->onClick.AddListener([&] { ++taps; });
  // A full-screen image without a button. It has no click handler, yet as the topmost hit it keeps
  // the tap from the button behind it.
  SceneObject* black = Area(canvas, "black", {540, 960}, {1080, 1920});
  Tap({540, 960});
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(runtime.Input().IsPointerOverUI());
  black->GetComponent<Image>()->raycastTarget = false;
  Tap({540, 960});
  EXPECT_EQ(taps, 1);
  // Restored so that the third tap can pass through because of the canvas group alone.
  black->GetComponent<Image>()->raycastTarget = true;
  black->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap({540, 960});
  EXPECT_EQ(taps, 2);
}

TEST_F(InputTest, DragAcrossTilesEntersAndExitsEachAndReleaseGoesToThePressedOne) {
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    // Centres at x 200, 400 and 600 with a width of 150 leave gaps of 50 between tiles, so no
    // point lies on two of them.
    SceneObject* tile = Area(canvas, ("tile" + std::to_string(i)).c_str(), {200.0f + 200 * i, 500}, {150, 150});
    tile->AddComponent<Tracer>()->log = &log;
  }
  auto& input = runtime.Input();
  input.PointerDown({200, 500}, 1);
  input.PointerMove({400, 500}, 1);
  input.PointerMove({600, 500}, 1);
  input.PointerUp({600, 500}, 1);
  runtime.AdvanceFrame(0.016);
  // The old tile is left before the new one is entered. The release goes to tile0, where the press
  // began, although the pointer is over tile2 by then. Lifting the pointer then also ends the
  // hover, hence the last exit.
  std::vector<std::string> expected = {"enter tile0", "down tile0", "exit tile0", "enter tile1", "exit tile1",
                                       "enter tile2", "up tile0",   "exit tile2"};
  EXPECT_EQ(log, expected);
}

TEST_F(InputTest, ButtonIgnoresTapsWhenNotInteractable) {
  int taps = 0;
  SceneObject* area = Area(canvas, "button", {540, 960}, {200, 200});
  auto* button = area->AddComponent<Button>();
  button->onClick.AddListener([&] { ++taps; });
  button->interactable = false;
  Tap({540, 960});
  // Switched back on so that the second tap is refused by the group and not by the button itself.
  button->interactable = true;
  area->AddComponent<CanvasGroup>()->interactable = false;
  Tap({540, 960});
  EXPECT_EQ(taps, 0);
}

TEST_F(InputTest, TypedTextGoesToTheFocusedField) {
  SceneObject* area = Area(canvas, "field", {540, 300}, {600, 100});
  auto* field = area->AddComponent<InputField>();
  // Four letters leave room for one of the two exclamation marks, and the backspace removes that
  // one again. Each of these letters takes two bytes in UTF-8, so a limit counted in bytes would
  // already have cut the word.
  field->characterLimit = 5;
  // The tap gives the field the focus; typed text carries no position of its own.
  Tap({540, 300});
  runtime.Input().TypeText("שלום");
  runtime.Input().TypeText("!!");
  runtime.Input().Backspace();
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(field->text, "שלום");  // the limit counts letters, not bytes
  EXPECT_TRUE(runtime.Input().BackPressed() == false);
}

TEST_F(InputTest, BackKeyAndPointerStateArePolledForOneFrame) {
  runtime.Input().BackKey();
  runtime.Input().PointerDown({10, 10});
  runtime.AdvanceFrame(0.016);
  EXPECT_TRUE(runtime.Input().BackPressed());
  EXPECT_TRUE(runtime.Input().PointerWentDown());
  EXPECT_TRUE(runtime.Input().IsPointerHeld());
  // No release was sent, so after a second frame the pointer still counts as held, while the key
  // press and the start of the touch have expired.
  runtime.AdvanceFrame(0.016);
  EXPECT_FALSE(runtime.Input().BackPressed());
  EXPECT_FALSE(runtime.Input().PointerWentDown());
  EXPECT_TRUE(runtime.Input().IsPointerHeld());
  Vec3 world = runtime.Input().WorldPointUnderPointer();
  // The view is 10 world units high over 1920 pixels, or 192 pixels per unit, with its top at y 5.
  // Ten pixels below the top is therefore about 4.948.
  EXPECT_NEAR(world.y, 5 - 10.0f / 192, 1e-3);
}

TEST_F(InputTest, MaskClipsItsChildrenInDrawingAndTouch) {
  SceneObject* window = Area(canvas, "window", {540, 960}, {200, 200});
  window->AddComponent<Mask>();
  int taps = 0;
  Area(window, "wide", {540, 960}, {1000, 200})->AddComponent<Button>()->onClick.AddListener([&] { ++taps; });
  window->Find("wide")->SetLocalPosition({0, 0, 0});
  Tap({900, 960});  // inside the wide child, outside the mask
  EXPECT_EQ(taps, 0);
  std::vector<DrawItem> items;
  BuildDrawList(runtime, items);
  // The parent's image is drawn first and its child second, so index 1 is the clipped child.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[1].clipped);
  // The clip is in screen pixels: the mask is 200 wide around x 540, so it starts at 440.
  EXPECT_NEAR(items[1].clip.x, 440, 1e-3);
  EXPECT_NEAR(items[1].clip.width, 200, 1e-3);
}

TEST_F(InputTest, AnObjectScaledToNothingTakesNoTouches) {
  int closing = 0, below = 0;
  Area(canvas, "below", {540, 960}, {400, 400})->AddComponent<Button>()->onClick.AddListener([&] { ++below; });
  // Created last and larger than the button below, so at normal scale it would take the tap. It
  // stays active and keeps its size of 800 by 800; the zero scale alone leaves it no area to hit.
  SceneObject* dialog = Area(canvas, "closing_dialog", {540, 960}, {800, 800});
  dialog->AddComponent<Button>()->onClick.AddListener([&] { ++closing; });
  dialog->SetLocalScale({0, 0, 0});
  Tap({540, 960});
  EXPECT_EQ(closing, 0);
  EXPECT_EQ(below, 1);
}
