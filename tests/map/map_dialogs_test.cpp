// The welcome to an island, which always closes, and the screen-space map scroller.
#include "map_test_support.h"

#include "map/map_controller.h"
#include "engine/ui/image.h"
#include "map/map_dialogs.h"

namespace lex::map_testing {
namespace {

using MapDialogsTest = MapTest;

TEST_F(MapDialogsTest, TheWelcomeShowsTheIslandsPostcardAndClosingItEitherWayRunsOnce) {
  int closed = 0;
  // The callback counts its runs, so a second close that reached it would show as 2.
  MapDialogs::OpenWelcomeDialog("france", [&closed] { ++closed; });
  engine::SceneObject* dialog = Dialog("welcome_dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Find("image")->ActiveSelf());
  EXPECT_EQ(engine::SpriteName(dialog->Find("image")->GetComponent<engine::Image>()->sprite), "france");
  EXPECT_EQ(TextOf(dialog->Find("image/button/text")), L("ENTER"));
  Tap("welcome_dialog", "image/button");
  // Clicked through the kept pointer, because Tap fails when it finds no open dialog of that name,
  // and the first close may already have ended this one.
  dialog->Find("exit_butt")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(closed, 1);
}

TEST_F(MapDialogsTest, AWelcomeWithoutAPictureStillCloses) {
  int closed = 0;
  MapDialogs::OpenWelcomeDialog("", [&closed] { ++closed; });  // on the sea: no island
  engine::SceneObject* dialog = Dialog("welcome_dialog");
  ASSERT_NE(dialog, nullptr);
  // The enter button sits inside the image, so with the image hidden exit_butt is the way out.
  EXPECT_FALSE(dialog->Find("image")->ActiveSelf());
  EXPECT_TRUE(DialogController::instance->IsDialogActive());
  Tap("welcome_dialog", "exit_butt");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(DialogController::instance->IsDialogActive());
}

TEST_F(MapDialogsTest, TheScreenSpaceMapScrollsBetweenItsFirstAndLastPanel) {
  engine::SceneObject* canvas = game.Find("HUDCanvas");
  engine::SceneObject* view = canvas->CreateChild("scroller", true);
  view->Layout().anchorMin = {0, 0};
  view->Layout().anchorMax = {1, 1};
  view->Layout().sizeDelta = {0, 0};
  engine::SceneObject* container = view->CreateChild("container", true);
  engine::SceneObject* panels = container->CreateChild("panels", true);
  for (int i = 0; i < 3; ++i) panels->CreateChild("panel_" + std::to_string(i), true);
  auto* scroller = view->AddComponent<MapController>();
  // Both objects are assigned before the first frame runs, so the scroller has them when it lays
  // out the panels.
  scroller->backgroundObj = panels;
  scroller->mapContainer = container;
  game.Frames(3);
  const float height = view->RectSize().y;
  EXPECT_FLOAT_EQ(panels->Child(2)->RectSize().y, height);
  // Three panels of one view height each leave two heights of travel, and topY is the smaller
  // number.
  EXPECT_FLOAT_EQ(scroller->topY, scroller->bottomY - 2 * height);
  engine::PointerEvent drag;
  // The first position starts the drag and the last goes far beyond the range, so the container
  // must stop at topY.
  for (float y : {0.0f, -1.0f, -50.0f}) {
    drag.worldPosition = {0, y, 0};
    scroller->OnDrag(drag);
  }
  EXPECT_FLOAT_EQ(container->Layout().anchoredPosition.y, scroller->topY);  // held at the last panel
  scroller->OnPointerUp(drag);
  drag.worldPosition = {0, 80, 0};
  // Without a fresh start after the release, the jump from -50 to 80 would count as 130 units of
  // movement and pull the container off topY.
  scroller->OnDrag(drag);  // a new drag starts where the finger is now
  EXPECT_FLOAT_EQ(container->Layout().anchoredPosition.y, scroller->topY);
}

}  // namespace
}  // namespace lex::map_testing
