// Colour-blind-safe feedback on the board: chosen tiles carry a rim as well as a colour, and an
// answered word floats up with a tick or a cross, the almost dialog's title carries an "about
// equal"; without the option the board is as it was.
#include "puzzle/board_test_support.h"

#include "ui/comfort.h"
#include "ui/feedback_palette.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class ColourBlindFeedbackTest : public BoardTest {
 protected:
  ~ColourBlindFeedbackTest() override { Comfort::Apply({}); }
  void ColourBlindSafe(bool on) {
    ComfortOptions options;
    options.colourBlindSafe = on;
    Comfort::Apply(options);
  }
  bool Marked(int x, int y) {
    engine::SceneObject* mark = Tile(x, y)->Find("letterData/selection_mark");
    return mark && mark->ActiveSelf();
  }
  void Press(GridPos from, GridPos to) {
    game.runtime.Input().PointerDown(ScreenPoint(Tile(from.x, from.y)));
    game.Frames(1);
    game.runtime.Input().PointerMove(ScreenPoint(Tile(to.x, to.y)));
    game.Frames(1);
  }
};

}  // namespace

TEST_F(ColourBlindFeedbackTest, ChosenTilesCarryARimAndAnsweredWordsATickOrACross) {
  ColourBlindSafe(true);
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "XXXG"}));
  Press({0, 0}, {1, 0});
  EXPECT_TRUE(Marked(0, 0));
  EXPECT_TRUE(Marked(1, 0));
  EXPECT_FALSE(Marked(2, 0));
  game.runtime.Input().PointerUp(ScreenPoint(Tile(1, 0)));  // "CA" is no word
  game.Frames(1);
  EXPECT_FALSE(Marked(0, 0));
  EXPECT_FALSE(Marked(1, 0));
  EXPECT_TRUE(Shows(FeedbackPalette::Mark(Feedback::Wrong)));

  game.Seconds(1.5);
  Trace({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_TRUE(Shows(FeedbackPalette::Mark(Feedback::Right)));
}

TEST_F(ColourBlindFeedbackTest, WithoutTheOptionTilesHaveNoRimAndOnlyAWrongWordFloatsUp) {
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XXXO", "XXXG"}));
  Press({0, 0}, {1, 0});
  EXPECT_FALSE(Marked(0, 0));
  game.runtime.Input().PointerUp(ScreenPoint(Tile(1, 0)));
  game.Frames(1);
  EXPECT_TRUE(Shows("X"));
  game.Seconds(1.5);
  Trace({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_FALSE(Shows(FeedbackPalette::Mark(Feedback::Right)));
}

TEST_F(ColourBlindFeedbackTest, TheAlmostDialogCarriesAMarkOfItsOwnOnlyWithTheOption) {
  for (bool safe : {true, false}) {
    ColourBlindSafe(safe);
    Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XATO", "XXXG"}));
    Trace({{0, 0}, {1, 1}, {2, 1}});  // CAT off its placement
    const std::string marked = std::string(FeedbackPalette::Mark(Feedback::Almost)) + " " + L("ALMOST");
    EXPECT_EQ(Shows(marked), safe) << safe;
    EXPECT_EQ(Shows(L("ALMOST")), !safe) << safe;
    EXPECT_FALSE(Shows(FeedbackPalette::Mark(Feedback::Wrong))) << safe;
    dialogs().CloseAllDialogs();
    game.Seconds(1.5);
  }
  EXPECT_STRNE(FeedbackPalette::Mark(Feedback::Almost), FeedbackPalette::Mark(Feedback::Wrong));
  EXPECT_STRNE(FeedbackPalette::Mark(Feedback::Almost), FeedbackPalette::Mark(Feedback::Right));
}
