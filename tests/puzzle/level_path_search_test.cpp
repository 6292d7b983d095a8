#include <gtest/gtest.h>

#include "puzzle/level.h"
#include "puzzle/word_search_lines.h"
#include "puzzle/level_test_support.h"

namespace lex {
namespace {

using testing::Grid;
using testing::Path;

TEST(WordPathSearch, TheNeighbourOrderDecidesBetweenPaths) {
  // A at the centre, B on the neighbours still in the running: each grid takes away the neighbour
  // the one before it chose, so every step of the order decides one path.
  struct Case {
    const char* rows[3];
    GridPos chosen;
  };
  const Case cases[] = {
      {{"BBB", "BAB", "BBB"}, {2, 1}},  // (x+1, y)
      {{"BBB", "BA.", "BBB"}, {1, 2}},  // (x, y+1)
      {{"BBB", "BA.", "B.B"}, {2, 2}},  // (x+1, y+1)
      {{"BBB", "BA.", "B.."}, {0, 1}},  // (x-1, y)
      {{"BBB", ".A.", "B.."}, {1, 0}},  // (x, y-1)
      {{"B.B", ".A.", "B.."}, {0, 0}},  // (x-1, y-1)
      {{"..B", ".A.", "B.."}, {2, 0}},  // (x+1, y-1)
      {{"...", ".A.", "B.."}, {0, 2}},  // (x-1, y+1)
  };
  for (const Case& c : cases) {
    const LettersMatrix grid = Grid({c.rows[0], c.rows[1], c.rows[2]});
    EXPECT_EQ(FindWordPath(LevelType::Riddle, "AB", grid, {1, 1}), Path({{1, 1}, c.chosen}))
        << c.rows[0] << " " << c.rows[1] << " " << c.rows[2];
  }
  // The order holds at every letter, not only the first: from B, (x+1, y+1) before (x-1, y).
  EXPECT_EQ(FindWordPath(LevelType::Proverb, "ABC", Grid({"A..", "CB.", "..C"}), {0, 0}), Path({{0, 0}, {1, 1}, {2, 2}}));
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
