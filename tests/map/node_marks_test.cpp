// Colour-blind-safe map: every node state carries a shape of its own as well as its colour (a
// tick, a ring, a padlock, a star on gold levels), the marks follow the option as it is turned on
// and off, and they move on with the player after a won level.
#include "map_test_support.h"

#include <set>

#include "map/node_marks.h"
#include "ui/comfort.h"

namespace lex::map_testing {
namespace {

class NodeMarksTest : public MapTest {
 protected:
  ~NodeMarksTest() override { Comfort::Apply({}); }
  static void ColourBlindSafe(bool on) {
    ComfortOptions options;
    options.colourBlindSafe = on;
    Comfort::Apply(options);
  }
  // The sprite of a node's shown mark, or "" when the node shows none.
  std::string Mark(int level, const char* name = NodeMarks::kStateMark) {
    engine::SceneObject* mark = Node(level)->Find(name);
    if (!mark || !mark->ActiveSelf()) return "";
    auto* renderer = mark->GetComponent<engine::SpriteRenderer>();
    return renderer && renderer->sprite ? renderer->sprite->key : "<no sprite>";
  }
};

TEST_F(NodeMarksTest, EveryNodeStateCarriesItsOwnMarkWhileTheOptionIsOn) {
  ColourBlindSafe(true);
  Catalogue(80, {10, 40, 70});
  Player(35);
  ShowMap();
  struct Case {
    int level;
    NodeState state;
  } cases[] = {{20, NodeState::Done}, {30, NodeState::Done},      {35, NodeState::Current},
               {36, NodeState::Locked}, {60, NodeState::Locked}};  // 30 and 60 stand on the sea
  for (const Case& c : cases) EXPECT_EQ(Mark(c.level), NodeMarks::SpriteOf(c.state)) << c.level;
  for (int gold : {10, 40, 70}) EXPECT_EQ(Mark(gold, NodeMarks::kGoldMark), NodeMarks::kGoldSprite) << gold;
  EXPECT_EQ(Mark(10), NodeMarks::SpriteOf(NodeState::Done));    // a gold level keeps its state's mark
  EXPECT_EQ(Mark(40), NodeMarks::SpriteOf(NodeState::Locked));
  EXPECT_EQ(Mark(20, NodeMarks::kGoldMark), "");

  // Every state has a picture of its own.
  std::set<std::string> sprites;
  for (NodeState state : {NodeState::Done, NodeState::Current, NodeState::Locked})
    sprites.insert(NodeMarks::SpriteOf(state));
  sprites.insert(NodeMarks::kGoldSprite);
  EXPECT_EQ(sprites.size(), 4u);
}

TEST_F(NodeMarksTest, TheMarksFollowTheOptionAtOnce) {
  Catalogue(40, {3});
  Player(5);
  ShowMap();
  EXPECT_EQ(Mark(4), "");
  EXPECT_EQ(Mark(3, NodeMarks::kGoldMark), "");
  ColourBlindSafe(true);
  EXPECT_EQ(Mark(4), NodeMarks::SpriteOf(NodeState::Done));
  EXPECT_EQ(Mark(3, NodeMarks::kGoldMark), NodeMarks::kGoldSprite);
  EXPECT_EQ(Mark(5), NodeMarks::SpriteOf(NodeState::Current));
  ColourBlindSafe(false);
  EXPECT_EQ(Mark(5), "");
  EXPECT_EQ(Mark(3, NodeMarks::kGoldMark), "");
}

TEST_F(NodeMarksTest, AWonLevelMarksItDoneAndTheNextOneCurrent) {
  ColourBlindSafe(true);
  Catalogue(40);
  Player(5);
  ShowMap();
  CommonData::dbUser->SetCurrentLevel(5);
  LevelController::mapLevelCompleted.Invoke();
  game.Frames(2);
  EXPECT_EQ(Mark(5), NodeMarks::SpriteOf(NodeState::Done));
  game.Seconds(2.2);  // the pin has arrived
  EXPECT_EQ(Mark(6), NodeMarks::SpriteOf(NodeState::Current));
  EXPECT_EQ(Mark(7), NodeMarks::SpriteOf(NodeState::Locked));
}

}  // namespace
}  // namespace lex::map_testing
