#include <gtest/gtest.h>

#include "puzzle/level.h"
#include "puzzle/word_search_lines.h"
#include "puzzle/level_test_support.h"

namespace lex {
namespace {

using testing::Grid;
using testing::Path;

TEST(WordPathSearch, FirstNeighbourInOrderWinsWhenTwoPathsExist) {
  // From A both (1,0) and (0,1) hold B; (x+1, y) comes first in the neighbour order.
  const LettersMatrix grid = Grid({"AB.", "BC.", "..."});
  EXPECT_EQ(FindWordPath(LevelType::Riddle, "ABC", grid, {0, 0}), Path({{0, 0}, {1, 0}, {1, 1}}));
  // From B, (x+1, y+1) comes before (x-1, y).
  const LettersMatrix second = Grid({"A..", "CB.", "..C"});
  EXPECT_EQ(FindWordPath(LevelType::Proverb, "ABC", second, {0, 0}), Path({{0, 0}, {1, 1}, {2, 2}}));
}

TEST(WordPathSearch, BacktracksOutOfDeadEnds) {
  // The first B tried, (1,0), leads nowhere; the search backs out and goes down.
  const LettersMatrix deadEnd = Grid({"AB.", "B..", "C.."});
  EXPECT_EQ(FindWordPath(LevelType::Riddle, "ABC", deadEnd, {0, 0}), Path({{0, 0}, {0, 1}, {0, 2}}));
}

TEST(WordPathSearch, SnakePathNeverUsesACellTwice) {
  EXPECT_FALSE(FindWordPath(LevelType::RelatedWords, "ABA", Grid({"AB"}), {0, 0}));
  EXPECT_EQ(FindWordPath(LevelType::RelatedWords, "ABA", Grid({"ABA"}), {0, 0}), Path({{0, 0}, {1, 0}, {2, 0}}));
}

TEST(WordPathSearch, WordSearchPathMayNotBend) {
  // A horizontal first step followed by a diagonal one.
  const LettersMatrix bent = Grid({"AB.", "..C"});
  EXPECT_FALSE(FindWordPath(LevelType::WordSearch, "ABC", bent, {0, 0}));
  EXPECT_EQ(FindWordPath(LevelType::Riddle, "ABC", bent, {0, 0}), Path({{0, 0}, {1, 0}, {2, 1}}));
  // Stepping back over the line reuses a cell, which a word-search path may not do either.
  EXPECT_FALSE(FindWordPath(LevelType::WordSearch, "ABA", Grid({"AB"}), {0, 0}));
}

TEST(WordPathSearch, WordSearchFindsEveryStraightDirection) {
  const LettersMatrix grid = Grid({"C..C..C", ".B.B.B.", "..AAA..", "CBA.ABC", "..AAA..", ".B.B.B.", "C..C..C"});
  int found = 0;
  for (int x = 0; x < grid.Columns(); ++x) {
    for (int y = 0; y < grid.Rows(); ++y) {
      if (grid(x, y) == "A" && FindWordPath(LevelType::WordSearch, "ABC", grid, {x, y})) ++found;
    }
  }
  EXPECT_EQ(found, 8);
}

TEST(WordPathSearch, ComparesWholeLettersOfHebrew) {
  const LettersMatrix grid = Grid({"שלו", "..מ"});
  EXPECT_EQ(FindWordPath(LevelType::Proverb, "שלומ", grid, {0, 0}), Path({{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
  EXPECT_FALSE(FindWordPath(LevelType::Proverb, "שלומ", grid, {1, 0}));
}

TEST(WordPathSearch, AnswersTheSharedListOrNothing) {
  const LettersMatrix grid = Grid({"AB"});
  std::vector<GridPos> found;
  EXPECT_EQ(CheckWordIndexesWS(LevelType::Riddle, "AB", grid, 0, 0, 0, 0, 0, 0, 0, found), &found);
  EXPECT_EQ(found, Path({{0, 0}, {1, 0}}));
  std::vector<GridPos> outside;
  EXPECT_EQ(CheckWordIndexesWS(LevelType::Riddle, "AB", grid, 0, 0, 0, 5, 0, 5, 0, outside), nullptr);
}

TEST(WordSearchLines, StraightLinesFromTheFirstCell) {
  struct Case {
    GridPos start, current;
    bool valid;
  };
  const Case cases[] = {
      {{0, 0}, {3, 0}, true},  {{0, 0}, {0, 2}, true},  {{0, 0}, {2, 2}, true},
      {{2, 0}, {0, 2}, true},  {{1, 1}, {1, 1}, true},  {{0, 0}, {1, 2}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordSearchLines::IsValidMoveWordSearch(c.start, c.current), c.valid)
        << ToString(c.start) << " -> " << ToString(c.current);
  }
  EXPECT_EQ(WordSearchLines::WordSearchLineType({0, 0}, {2, 2}), "Diagonal");
  EXPECT_EQ(WordSearchLines::WordSearchLineType({0, 0}, {0, 2}), "Vertical");
  EXPECT_EQ(WordSearchLines::WordSearchLineType({0, 0}, {2, 0}), "Horizontal");
}

TEST(WordSearchLines, PositionsOfOneLineKind) {
  EXPECT_TRUE(WordSearchLines::CheckPosAreSameType({}));
  EXPECT_TRUE(WordSearchLines::CheckPosAreSameType({{4, 4}}));
  EXPECT_TRUE(WordSearchLines::CheckPosAreSameType({{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_TRUE(WordSearchLines::CheckPosAreSameType({{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_FALSE(WordSearchLines::CheckPosAreSameType({{0, 0}, {1, 0}, {1, 1}}));
  // Only the kind of line is compared: (2,1) counts as "Horizontal" from (0,0); a cell off every
  // line is IsValidMoveWordSearch's to refuse.
  EXPECT_TRUE(WordSearchLines::CheckPosAreSameType({{0, 0}, {1, 0}, {2, 1}}));
  EXPECT_FALSE(WordSearchLines::CheckPosAreSameType({{0, 0}, {1, 0}, {0, 0}}));
}

}  // namespace
}  // namespace lex
