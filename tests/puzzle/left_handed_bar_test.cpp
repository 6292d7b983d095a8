// The left-handed bottom bar: the clue button changes sides at once, in both kinds of bar, and
// goes back when the option is turned off.
#include "puzzle/board_test_support.h"

#include "ui/comfort.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class LeftHandedBarTest : public BoardTest {
 protected:
  ~LeftHandedBarTest() override { Comfort::Apply({}); }
  // From the middle of the bar.
  float CentreX(const std::string& path) { return MiddleX(kBar + "/" + path) - MiddleX(kBar); }
  float MiddleX(const std::string& path) {
    engine::SceneObject* object = game.Find(path);
    EXPECT_NE(object, nullptr) << path;
    if (!object) return 0;
    engine::Vec2 corners[4];
    object->WorldCorners(corners);
    return (corners[0].x + corners[2].x) / 2;
  }
  const std::string kBar = "BoardCanvas/board/BoardSafe/bottom_container";
  void LeftHanded(bool on) {
    ComfortOptions options;
    options.leftHanded = on;
    Comfort::Apply(options);
    game.Frames(1);
  }
};

}  // namespace

TEST_F(LeftHandedBarTest, TheClueButtonChangesSidesInBothBarsAndComesBack) {
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "XXXG"}));
  const float clueRight = CentreX("clue_container/clue_coin_butt");
  const float videoLeft = CentreX("clue_container/clue_vid_butt");
  const float timedClueRight = CentreX("time_container/clue_coin_butt");
  ASSERT_GT(clueRight, videoLeft);

  LeftHanded(true);
  EXPECT_LT(CentreX("clue_container/clue_coin_butt"), CentreX("clue_container/clue_vid_butt"));
  EXPECT_NEAR(CentreX("clue_container/clue_coin_butt"), -clueRight, 1e-3);  // a true mirror about the middle
  EXPECT_NEAR(CentreX("time_container/clue_coin_butt"), -timedClueRight, 1e-3);
  LeftHanded(true);  // the same choice again changes nothing
  EXPECT_NEAR(CentreX("clue_container/clue_coin_butt"), -clueRight, 1e-3);

  LeftHanded(false);
  EXPECT_NEAR(CentreX("clue_container/clue_coin_butt"), clueRight, 1e-3);
  EXPECT_NEAR(CentreX("clue_container/clue_vid_butt"), videoLeft, 1e-3);
}
