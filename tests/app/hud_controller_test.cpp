// The heads-up display: the groups each screen shows, and the map button.
#include "ui/screen_controller.h"
#include "app/hud_controller.h"
#include "ui/ui_fixture.h"

using namespace lex;
using HUDTypes = HUDController::HUDTypes;

namespace {

// Test fixture whose constructor builds the UI, so HUDController::instance is ready before a test
// body runs.
class HUDTest : public ui_testing::UiTest {
 protected:
  HUDTest() { MakeUi(); }
  HUDController& hud() { return *HUDController::instance; }
  // Walks the groups by index, so the result is in enum order. Expected lists must be written in
  // that order too, whatever order the controller switched the groups on.
  std::vector<HUDTypes> Shown() {
    std::vector<HUDTypes> shown;
    for (int i = 0; i < HUDController::kGroupCount; ++i)
      if (hud().GetHUD(static_cast<HUDTypes>(i))->ActiveSelf()) shown.push_back(static_cast<HUDTypes>(i));
    return shown;
  }
};

TEST_F(HUDTest, EachScreenShowsItsGroupsAndHidesTheOthers) {
  using L = std::vector<HUDTypes>;
  // The calls run on one controller without a reset between them, so a group left on by the
  // previous screen would show up in the next list.
  hud().MapHUD();
  EXPECT_EQ(Shown(), (L{HUDTypes::CoinsContainer, HUDTypes::GeneralButtons, HUDTypes::VideoButton,
                        HUDTypes::SpecialButtons}));
  hud().BoardHUD();
  EXPECT_EQ(Shown(), (L{HUDTypes::CoinsContainer, HUDTypes::MapButton}));
  hud().FortuneHUD();
  EXPECT_EQ(Shown(), (L{HUDTypes::CoinsContainer, HUDTypes::FortuneHUD}));
  hud().AuthHUD();
  EXPECT_EQ(Shown(), L{});
  hud().MapHUD();
  hud().ResetAll();
  EXPECT_EQ(Shown(), L{});
  hud().SetActiveAll({HUDTypes::ArrowButton});
  EXPECT_EQ(Shown(), L{HUDTypes::ArrowButton});
}

TEST_F(HUDTest, GroupsAreTheSceneObjectsTheirNamesSay) {
  EXPECT_EQ(hud().GetHUD(HUDTypes::CoinsContainer)->Name(), "CoinsContainer");
  EXPECT_EQ(hud().GetHUD(HUDTypes::FortuneHUD)->Name(), "FortuneHUD");
  // Index 7 names no group: the lookup gives null and logs the index.
  EXPECT_EQ(hud().GetHUD(static_cast<HUDTypes>(7)), nullptr);
  EXPECT_TRUE(Logged("no display group at index 7"));
}

TEST_F(HUDTest, MapButtonGoesToTheMap) {
  game.runtime.CreateObject("Managers")->AddComponent<ScreenController>();
  ScreenController::currScreen = ScreenController::Screens::BoardCanvas;
  hud().SetMapButton();
  // With two handlers the single click below would play the sound twice.
  hud().SetMapButton();  // replaced, not added to
  hud().BoardHUD();
  Click(hud().GetHUD(HUDTypes::MapButton));
  EXPECT_EQ(ScreenController::currScreen, ScreenController::Screens::Maps);
  EXPECT_EQ(Played("Button"), 1);
  // currScreen is static and outlives this test, so it is put back for the next one.
  ScreenController::currScreen = ScreenController::Screens::AuthCanvas;
}

}  // namespace
