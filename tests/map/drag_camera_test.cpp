// The map's camera: it follows the finger between its bounds, a tap right after the map moved
// opens nothing, far islands are hidden, and an arrow brings the view back to the current node.
#include "map_test_support.h"

#include "engine/ui/image.h"

namespace lex::map_testing {
namespace {

class Camera : public MapTest {
 protected:
  void SetUp() override {
    Catalogue(120);
    Player(40);
    ShowMap();
    CloseDialogs();
  }
  DragCamera& drag() { return *DragCamera::instance; }
  float Y() { return MapTest::Camera()->Position().y; }
  engine::SceneObject* Arrow() { return game.Find("HUDCanvas/ArrowButton"); }
  // Screen pixels of the default 1080x1920 screen: 192 a world unit.
  static constexpr float kPixelsPerUnit = 192;
};

TEST_F(Camera, TheMapFollowsTheFingerAndStaysWithinItsBounds) {
  const float start = Y();
  // The finger moves down 2 units: the view climbs with it, and a little on after it lets go.
  Drag({540, 800}, {540, 800 + 2 * kPixelsPerUnit});
  game.Seconds(1);
  EXPECT_GT(Y(), start + 1.9f);
  EXPECT_LT(Y(), start + 3.0f);
  Drag({540, 1400}, {540, 200}, 20);  // and up: it comes back down
  game.Seconds(1);
  EXPECT_LT(Y(), start);
  for (int i = 0; i < 30; ++i) Drag({540, 1800}, {540, 100}, 4);
  game.Seconds(1);
  EXPECT_FLOAT_EQ(Y(), drag().GetBotFinalVal());
  EXPECT_FLOAT_EQ(drag().GetBotFinalVal(), map().PathPoints().front().y - 35);
  for (int i = 0; i < 80; ++i) Drag({540, 100}, {540, 1800}, 4);
  game.Seconds(1);
  EXPECT_FLOAT_EQ(Y(), drag().GetTopFinalVal());
}

TEST_F(Camera, ATapRightAfterTheMapClimbedIsIgnoredButNotAfterItWentDown) {
  // The finger moving down by more than 0.15 units climbs the view: a tap within 0.3 s is
  // ignored.
  Drag({540, 900}, {540, 900 + 0.5f * kPixelsPerUnit}, 2);
  EXPECT_TRUE(drag().WasRecentMapMove());
  game.Seconds(0.31);
  EXPECT_FALSE(drag().WasRecentMapMove());
  Drag({540, 900}, {540, 900 - 0.5f * kPixelsPerUnit}, 2);
  EXPECT_FALSE(drag().WasRecentMapMove());
}

TEST_F(Camera, IslandsFartherThanTwentyUnitsAreHidden) {
  drag().CheckIlandsDistance(map().GetIsland("egypt")->Position().y - 20);
  EXPECT_TRUE(map().GetIsland("egypt")->ActiveSelf());  // exactly 20 away
  EXPECT_FALSE(map().GetIsland("greenland")->ActiveSelf());
  drag().CheckIlandsDistance(map().GetIsland("egypt")->Position().y - 20.01f);
  EXPECT_FALSE(map().GetIsland("egypt")->ActiveSelf());
  EXPECT_TRUE(map().MapRoot()->Find("map/sea")->ActiveSelf());  // the sea always shows
}

TEST_F(Camera, TheArrowShowsBeyondTenUnitsPointsAtTheNodeAndTakesTheViewBack) {
  const float node = Node(40)->Position().y;
  drag().CheckIfNeedArrow(node - 10);
  EXPECT_FALSE(Arrow()->ActiveSelf());
  drag().CheckIfNeedArrow(node - 10.5f);
  EXPECT_TRUE(Arrow()->ActiveSelf());
  EXPECT_FLOAT_EQ(Arrow()->LocalRotation(), 180);  // the node is above: the arrow points up
  drag().CheckIfNeedArrow(node + 12);
  EXPECT_FLOAT_EQ(Arrow()->LocalRotation(), 0);
  Arrow()->GetComponent<engine::Button>()->Click();
  game.Seconds(1.1);
  EXPECT_NEAR(Y(), node, 1e-3f);
  EXPECT_FALSE(Arrow()->ActiveSelf());
}

}  // namespace
}  // namespace lex::map_testing
