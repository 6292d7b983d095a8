/*
 * Pins down how SetWordIndexes finds a level's words in its letter grid and which cells it
 * disables. The tests build small levels from a kind, a word list and rows of letters, and compare
 * ordered results, so a change of order fails just as a missing word does. Positions are {column,
 * row}, counted from 0 at the first letter of the first row.
 */
#include <gtest/gtest.h>

#include "puzzle/level.h"
#include "puzzle/word_placement.h"
#include "puzzle/level_test_support.h"

namespace lex {
namespace {

using testing::MakeTestLevel;
using testing::Path;

TEST(SetWordIndexes, AWordFoundFromTwoStartCellsGetsTwoEntries) {
  const Level level = MakeTestLevel(LevelType::Riddle, {"AB"}, {"AB", "AB"});
  EXPECT_EQ(SetWordIndexes(level).wordsIndexes,
            (std::vector<WordIndexes>{{"AB", Path({{0, 0}, {1, 0}})}, {"AB", Path({{0, 1}, {1, 1}})}}));
}

// Longer words are placed first, whatever the list order. In the riddle CAT takes all three cells,
// so AT, which lies inside it, gets no entry; in the word search the same cells serve both.
TEST(SetWordIndexes, SnakeWordsKeepTheirCellsButWordSearchWordsShare) {
  const Level riddle = MakeTestLevel(LevelType::Riddle, {"AT", "CAT"}, {"CAT"});
  EXPECT_EQ(SetWordIndexes(riddle).wordsIndexes, (std::vector<WordIndexes>{{"CAT", Path({{0, 0}, {1, 0}, {2, 0}})}}));

  const Level wordSearch = MakeTestLevel(LevelType::WordSearch, {"AT", "CAT"}, {"CAT"});
  EXPECT_EQ(SetWordIndexes(wordSearch).wordsIndexes,
            (std::vector<WordIndexes>{{"CAT", Path({{0, 0}, {1, 0}, {2, 0}})}, {"AT", Path({{1, 0}, {2, 0}})}}));
}

TEST(SetWordIndexes, AWordSearchPalindromeIsFoundFromBothEnds) {
  const Level level = MakeTestLevel(LevelType::WordSearch, {"ABA"}, {"ABA"});
  EXPECT_EQ(SetWordIndexes(level).wordsIndexes, (std::vector<WordIndexes>{{"ABA", Path({{0, 0}, {1, 0}, {2, 0}})},
                                                                          {"ABA", Path({{2, 0}, {1, 0}, {0, 0}})}}));
}

TEST(SetWordIndexes, LongestWordsComeFirstAndTiesLaterWordFirst) {
  const Level level = MakeTestLevel(LevelType::Riddle, {"AB", "CD", "EFG"}, {"ABCD", "EFG."});
  std::vector<std::string> order;
  for (const WordIndexes& entry : SetWordIndexes(level).wordsIndexes) order.push_back(entry.word);
  EXPECT_EQ(order, (std::vector<std::string>{"EFG", "CD", "AB"}));
}

TEST(SetWordIndexes, DisablesCellsOutsideTheAnswersOnlyWhereTheKindShowsAnswersOnly) {
  const std::pair<LevelType, bool> kinds[] = {
      {LevelType::Proverb, true},     {LevelType::RelatedWords, true}, {LevelType::WordBuilding, true},
      {LevelType::WordSearch, false}, {LevelType::Riddle, false},      {LevelType::GeneralKnowledge, false}};
  for (const auto& [kind, disables] : kinds) {
    const Level level = MakeTestLevel(kind, {"AB"}, {"ABX", "YZQ"});
    // AB fills (0,0) and (1,0); the other four cells are listed column by column, top to bottom.
    const std::vector<GridPos> expected = disables ? Path({{0, 1}, {1, 1}, {2, 0}, {2, 1}}) : Path({});
    EXPECT_EQ(SetWordIndexes(level).disabledCells, expected) << LevelTypeName(kind);
  }
}

}  // namespace
}  // namespace lex
