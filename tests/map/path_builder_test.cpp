// The map's build on the shipped world: a node per catalogue level painted by its state, the pin
// and the camera at the current node, the fog off the islands reached, and moving on after a won
// level.
#include "map_test_support.h"

#include "engine/world/particle_system.h"
#include "ui/vfx_ui.h"

namespace lex::map_testing {
namespace {

using PathBuild = MapTest;

// A node's colour tells its state: yellow for the current level, half grey for a locked one on
// land. GetIsland with "cover" returns the island's fog object, so null means the fog is gone: a
// player at level 1 has cleared united_kingdom, while egypt stays covered.
TEST_F(PathBuild, ANewPlayerStandsOnTheFirstNodeOfTheFirstIslandAndIsWelcomed) {
  Catalogue(40);
  Player(1);
  ShowMap();
  ASSERT_EQ(map().levels.size(), 40u);
  EXPECT_EQ(NodeColour(1), Hex("#FFDE4F"));
  EXPECT_TRUE(Node(1)->Find("sparkle")->ActiveSelf());
  EXPECT_FALSE(Node(2)->Find("sparkle")->ActiveSelf());
  EXPECT_EQ(NodeColour(2), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(TextOf(Node(7)->Find("text")), "7");
  const engine::Vec3 first = Node(1)->Position();
  // The pin stands 1.1 to the right of its node and 0.05 above it, and the camera takes the pin's
  // height.
  EXPECT_NEAR(Pin()->Position().x, first.x + 1.1f, 1e-4f);
  EXPECT_NEAR(Pin()->Position().y, first.y + 0.05f, 1e-4f);
  EXPECT_NEAR(Camera()->Position().y, first.y + 0.05f, 1e-4f);
  EXPECT_EQ(map().GetIsland("united_kingdom", "cover"), nullptr);
  EXPECT_NE(map().GetIsland("egypt", "cover"), nullptr);
  EXPECT_NE(Dialog("welcome_dialog"), nullptr);
  EXPECT_EQ(TextOf(Dialog("welcome_dialog")->Find("ribbon/title_text")), L("ISLAND_UNITED_KINGDOM"));
}

TEST_F(PathBuild, NodesArePaintedByStateOnLandOnTheSeaAndByGold) {
  // Levels 10, 40 and 70 are gold. With the player at 35 the first is done and the other two are
  // locked, so the loop below shows that gold replaces the state colour in both cases.
  Catalogue(80, {10, 40, 70});
  Player(35);
  ShowMap();
  EXPECT_EQ(NodeColour(20), Hex("#82C526"));
  EXPECT_EQ(NodeColour(30), Hex("#82C526"));  // done, on the sea
  EXPECT_EQ(NodeColour(35), Hex("#FFDE4F"));
  EXPECT_EQ(NodeColour(36), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(NodeColour(60), Hex("#29C5FF"));  // locked, on the sea
  for (int gold : {10, 40, 70}) EXPECT_EQ(NodeColour(gold), Hex("#FFBC31")) << gold;
  // A node on a crossing hangs under the shared sea object and not under an island, so 60 is filed
  // with the sea and 31 with egypt.
  EXPECT_EQ(Node(60)->Parent()->Path(), "Maps/map/sea/levels");
  EXPECT_EQ(Node(31)->Parent()->Path(), "Maps/map/egypt/levels");
  // The islands reached lose their fog; the next does not.
  EXPECT_EQ(map().GetIsland("egypt", "cover"), nullptr);
  EXPECT_NE(map().GetIsland("greenland", "cover"), nullptr);
  EXPECT_EQ(Dialog("welcome_dialog"), nullptr);
}

TEST_F(PathBuild, AShortCatalogueGetsOneNodePerLevelAndTheFogClosesTheMapAboveIt) {
  Catalogue(40);
  Player(12);
  ShowMap();
  EXPECT_EQ(map().levels.size(), 40u);
  // The drag limit follows the last node built, here level 40, not the end of the longer path.
  EXPECT_EQ(DragCamera::instance->topY, Node(40)->Position().y);
  map().CreateCloudsLimit();
  engine::SceneObject* fogs = map().MapRoot()->Find("fogs");
  ASSERT_EQ(fogs->ChildCount(), 1);
  EXPECT_EQ(fogs->Child(0)->Name(), "fog_top");
  EXPECT_FLOAT_EQ(fogs->Child(0)->Position().y, Node(40)->Position().y + 7);
  // The camera stops 7 units above the last node, less half its view.
  EXPECT_FLOAT_EQ(DragCamera::instance->GetTopFinalVal(), Node(40)->Position().y + 7 - 5);
}

TEST_F(PathBuild, PastTheEndOfThePathTheLastNodeCarriesTheLevelsThatFollow) {
  const int capacity = 370;  // the nodes the shipped path holds
  Catalogue(capacity + 10);
  Player(capacity + 3);
  ShowMap();
  // The constant has to match the shipped path, since the node and labels below are counted from
  // it. With 370 nodes and the player at 373, node 370 shows 373 and is painted as the current
  // one.
  ASSERT_EQ(static_cast<int>(map().PathPoints().size()), capacity);
  ASSERT_EQ(static_cast<int>(map().levels.size()), capacity);
  engine::SceneObject* last = Node(capacity);
  EXPECT_EQ(TextOf(last->Find("text")), std::to_string(capacity + 3));
  EXPECT_EQ(NodeColour(capacity), Hex("#FFDE4F"));
  // Winning moves the map on without reading past its nodes.
  CommonData::dbUser->SetCurrentLevel(capacity + 3);
  LevelController::mapLevelCompleted.Invoke();
  game.Seconds(1.2);
  EXPECT_EQ(TextOf(last->Find("text")), std::to_string(capacity + 4));
}

TEST_F(PathBuild, AWonLevelWalksThePinToTheNextNodeAndLightsIt) {
  Catalogue(40);
  Player(5);
  ShowMap();
  CommonData::dbUser->SetCurrentLevel(5);  // the board has moved the record on
  LevelController::mapLevelCompleted.Invoke();
  // The move runs in stages. Within two frames node 5 turns done and the sparkle passes to node 6,
  // about a second later the pin has arrived, and after a second more node 6 is yellow and the
  // firework is on the effects canvas.
  game.Frames(2);
  EXPECT_EQ(NodeColour(5), Hex("#82C526"));
  EXPECT_FALSE(Node(5)->Find("sparkle")->ActiveSelf());
  EXPECT_TRUE(Node(6)->Find("sparkle")->ActiveSelf());
  game.Seconds(1.1);
  EXPECT_NEAR(Pin()->Position().x, Node(6)->Position().x + 1.1f, 1e-4f);
  game.Seconds(1.1);
  EXPECT_EQ(NodeColour(6), Hex("#FFDE4F"));
  EXPECT_NE(VFXUI::effectsCanvas->Find("firework_yellow"), nullptr);
}

TEST_F(PathBuild, ArrivingOnANewIslandWelcomesThePlayerAndTheFogLiftsAfterward) {
  Catalogue(80);
  Player(30);
  ShowMap();
  // The fog is held by a Ref taken before the move. The Ref turns false once the object is
  // destroyed, so it can tell that the cover outlives the welcome dialog and is gone later.
  engine::Ref<engine::SceneObject> cover = map().GetIsland("egypt", "cover");
  ASSERT_TRUE(cover);
  CommonData::dbUser->SetCurrentLevel(30);
  LevelController::mapLevelCompleted.Invoke();
  game.Seconds(1.2);
  ASSERT_NE(Dialog("welcome_dialog"), nullptr);
  EXPECT_EQ(TextOf(Dialog("welcome_dialog")->Find("ribbon/title_text")), L("ISLAND_EGYPT"));
  EXPECT_TRUE(cover);
  Tap("welcome_dialog", "image/button");
  // Closing the dialog only starts the lifting: the wisps run at double speed with a start
  // lifetime of 0, and the cover itself goes within the next 10.5 seconds.
  auto* wisps = cover->Find("clouds_0/wisps")->GetComponent<engine::ParticleSystem>();
  EXPECT_FLOAT_EQ(wisps->simulationSpeed, 2);
  EXPECT_FLOAT_EQ(wisps->startLifetime, 0);
  game.Seconds(10.5);
  EXPECT_FALSE(cover);
}

TEST_F(PathBuild, ARebuildForAnotherPlayerReusesTheNodesAndRepaintsThem) {
  Catalogue(40);
  Player(20);
  ShowMap();
  engine::SceneObject* tenth = Node(10);
  // Level 10 was done for the player at 20 and is locked for the one at 5, so a node that kept its
  // old paint would show here. The count of 40 and the equal pointer prove that nodes are reused,
  // not added.
  Player(5);
  map().StartCoroutine(map().CalculateLevelPathIE(true));
  game.Frames(2);
  ASSERT_EQ(map().levels.size(), 40u);
  EXPECT_EQ(Node(10), tenth);
  EXPECT_EQ(NodeColour(10), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(NodeColour(5), Hex("#FFDE4F"));
  // Level 30 stands on the sea, so the island's range ends at 29.
  EXPECT_EQ(map().GetFirstAndLastLevelsOfIsland("united_kingdom"), (std::make_pair(1, 29)));
}

}  // namespace
}  // namespace lex::map_testing
