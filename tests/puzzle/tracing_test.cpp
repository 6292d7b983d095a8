// Tracing answers with the pointer: which tiles join a selection, right, almost and wrong answers,
// the streak, word search lines, and what a found word pays.
#include "puzzle/board_test_support.h"

#include "puzzle/answer_feedback.h"
#include "puzzle/level_db.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class Tracing : public BoardTest {
 protected:
  // CAT runs along the top row; the A and T below it spell CAT over other tiles; DOG runs down
  // the last column.
  LevelPtr Riddle() { return MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XATO", "ZZZG"}); }

  void Press(int x, int y) {
    game.runtime.Input().PointerDown(ScreenPoint(Tile(x, y)));
    game.Frames(1);
  }
  void SlideTo(int x, int y) {
    game.runtime.Input().PointerMove(ScreenPoint(Tile(x, y)));
    game.Frames(1);
  }
  void Release(int x, int y) {
    game.runtime.Input().PointerUp(ScreenPoint(Tile(x, y)));
    game.Frames(1);
  }
  std::string Selected() { return LetterController::GetWord(); }
  float Coins() { return CommonData::dbUser->Coins(); }
};

}  // namespace

TEST_F(Tracing, SnakeSelectionTakesNeighboursUndoesBySlidingBackAndSkipsFoundWords) {
  Organize(Riddle());
  Press(0, 0);
  SlideTo(2, 0);  // not a neighbour of C
  EXPECT_EQ(Selected(), "C");
  SlideTo(1, 0);
  SlideTo(1, 1);
  EXPECT_EQ(Selected(), "CAA");
  SlideTo(1, 0);  // back onto the one before the last
  EXPECT_EQ(Selected(), "CA");
  SlideTo(2, 0);
  Release(2, 0);
  EXPECT_TRUE(Find("BoardSafe/board_container/word_fill_container/CAT/word_fill_color_done")->ActiveSelf());
  EXPECT_EQ(LetterController::boardWords, std::vector<std::string>{"DOG"});

  Press(3, 0);
  SlideTo(2, 0);  // a tile of CAT, found already
  EXPECT_EQ(Selected(), "D");
  Release(3, 0);
}

TEST_F(Tracing, AlmostKeepsTheStreakAndAWrongWordOrASingleTapResetsIt) {
  Organize(Riddle());
  Trace({{3, 0}, {3, 1}, {3, 2}});
  EXPECT_EQ(LetterController::correctAnsInRow, 1);

  Trace({{0, 0}, {1, 1}, {2, 1}});  // CAT over tiles that are not its placement
  EXPECT_TRUE(Shows(L("ALMOST_FIND")));
  EXPECT_EQ(LetterController::correctAnsInRow, 1);
  EXPECT_EQ(LetterController::boardWords, std::vector<std::string>{"CAT"});

  Tap("general_dialog", "buttons/green_button");
  game.Seconds(2.5);  // until the closed dialog is gone
  Trace({{1, 1}});
  EXPECT_TRUE(Shows("X"));  // the wrong-answer message over the board
  EXPECT_EQ(LetterController::correctAnsInRow, 0);
}

TEST_F(Tracing, EachMissedOutcomeFlashesItsOwnColourAndTheTilesRestWhiteAfter) {
  struct Case {
    std::vector<GridPos> trace;
    const char* color;
    bool shakes, cross, nudgesSlot;
  } cases[] = {
      {{{0, 0}, {1, 1}, {2, 1}}, AnswerFeedback::kAlmostColor, false, false, false},  // CAT off its placement
      {{{0, 1}, {1, 1}}, AnswerFeedback::kWrongColor, true, true, false},                    // XA
      {{{0, 2}, {1, 2}, {2, 2}}, AnswerFeedback::kAlreadyFoundColor, false, false, true},  // DOG again
  };
  // DOG lies twice: down the last column and along the bottom row.
  Organize(MakeLevel(LevelType::Riddle, {"CAT", "DOG"}, {"CATD", "XATO", "DOGG"}));
  Trace({{3, 0}, {3, 1}, {3, 2}});
  for (const Case& c : cases) {
    game.Seconds(3);
    dialogs().CloseAllDialogs();
    game.Frames(1);
    engine::SceneObject* slot = Item(BoardUI::BoardItems::WordFillContainer)->Find("DOG");
    Trace(c.trace);
    engine::SceneObject* face = Tile(c.trace.back().x, c.trace.back().y)->Find("letterData");
    engine::Color flash = engine::Color::White();
    engine::ParseHtmlColor(c.color, flash);
    EXPECT_EQ(ImageColor(face), flash) << c.color;
    game.Seconds(0.1);
    EXPECT_EQ(face->Layout().anchoredPosition.x != 0, c.shakes) << c.color;
    EXPECT_EQ(slot->LocalScale().x > 1.01f, c.nudgesSlot) << c.color;
    EXPECT_EQ(Shows("X"), c.cross) << c.color;
    game.Seconds(0.6);
    EXPECT_EQ(ImageColor(face), engine::Color::White()) << c.color;
    EXPECT_FLOAT_EQ(face->Layout().anchoredPosition.x, 0) << c.color;
  }
}

TEST_F(Tracing, FoundWordsPayPerWordOncePerLevelNumberAndTheLastWordPaysTheLevel) {
  Organize(Riddle());
  Trace({{3, 0}, {3, 1}, {3, 2}});
  EXPECT_FLOAT_EQ(Coins(), 104);  // ceil(1 + 0.15 + 2) for a streak of 1
  EXPECT_TRUE(LevelDB::IsLevelExist(8));

  // The same level number laid out again: DOG was paid for, so it pays nothing and no streak.
  Organize(Riddle());
  Trace({{3, 0}, {3, 1}, {3, 2}});
  EXPECT_FLOAT_EQ(Coins(), 104);
  EXPECT_EQ(LetterController::correctAnsInRow, 0);

  Trace({{0, 0}, {1, 0}, {2, 0}});  // the last word pays the level, not the word
  EXPECT_FLOAT_EQ(Coins(), 104 + 1 + 2);  // ceil(0.015 * 9) + 2 * streak 1
  EXPECT_EQ(CommonData::dbUser->CurrentLevel(), 9);
}

TEST_F(Tracing, WordSearchSelectsStraightLinesAndKeepsTheLineOfAFoundWord) {
  Organize(MakeLevel(LevelType::WordSearch, {"CAT", "DOG"}, {"CATQ", "DXXX", "OXXX", "GXXX"}));
  Press(0, 0);
  SlideTo(1, 1);  // the second tile is taken as it comes
  EXPECT_EQ(Selected(), "CX");
  SlideTo(2, 1);  // off every line from C
  EXPECT_EQ(Selected(), "CX");
  SlideTo(2, 0);  // on the row: the selection becomes the line from C
  EXPECT_EQ(Selected(), "CAT");
  engine::SceneObject* lines = Find("BoardSafe/board_container/wordsearch_letter_cover/wordsearch_lines");
  ASSERT_EQ(lines->ChildCount(), 1);
  EXPECT_NEAR(lines->LocalRotation(), 0, 0.01);
  float length = lines->Child(0)->RectSize().x;
  EXPECT_GT(length, Tile(2, 0)->LocalPosition().x - Tile(0, 0)->LocalPosition().x);
  Release(2, 0);
  EXPECT_NE(Find("BoardSafe/board_container/wordsearch_letter_cover/line_duplicate"), nullptr);
  game.Frames(1);
  EXPECT_EQ(lines->ChildCount(), 0);

  Press(0, 1);
  SlideTo(0, 2);
  SlideTo(0, 3);
  EXPECT_EQ(Selected(), "DOG");
  EXPECT_NEAR(lines->LocalRotation(), -90, 0.01);
}

TEST_F(Tracing, AWordSearchWordPlacedTwiceIsFoundOnceFromEitherEnd) {
  Organize(MakeLevel(LevelType::WordSearch, {"AB", "CD"}, {"ABA", "CDX"}));
  ASSERT_EQ(LetterController::GetWordIndexes("AB").size(), 2u);
  Trace({{2, 0}, {1, 0}});
  EXPECT_EQ(LetterController::correctAnsInRow, 1);
  std::vector<std::vector<GridPos>> left = LetterController::GetWordIndexes("AB");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].front(), (GridPos{0, 0}));
  Trace({{0, 0}, {1, 0}});  // already found
  EXPECT_EQ(LetterController::correctAnsInRow, 0);
}

TEST_F(Tracing, RewardsPayNothingOnReplaysAndTutorialLevelsAndCapTheStreakAtFive) {
  Organize(Riddle());
  EXPECT_FLOAT_EQ(board().GetCoinsReward(true, 7), board().GetCoinsReward(true, 5));
  EXPECT_FLOAT_EQ(board().GetCoinsReward(true, 5), 1 + 2 * 5);
  EXPECT_FLOAT_EQ(board().GetCoinsReward(false, 1), 4);

  CommonData::currLevelPlaying = 3;  // an earlier level again
  EXPECT_FLOAT_EQ(board().GetCoinsReward(true, 3), 0);
  EXPECT_FLOAT_EQ(board().GetCoinsReward(false, 3), 0);

  SetPlayer(Prices::TUTORIAL_END_LEVEL);
  EXPECT_FLOAT_EQ(board().GetCoinsReward(true, 3), 0);
  SetPlayer(Prices::TUTORIAL_END_LEVEL + 1);
  EXPECT_GT(board().GetCoinsReward(true, 3), 0);
}
