/*
 * Exercises the operations that build and check a level: validating the words against the grid,
 * choosing grid dimensions, resetting, refreshing the display texts, filling empty cells and
 * upper-casing. Each test makes a level from words and row strings, runs one operation and
 * compares the fields it changed or the result it returned. Operations that report problems write
 * to a CapturedLog, from which Errors takes the error texts. An error in the log and a failed
 * check are separate things: a word contained in another is logged as an error even when the level
 * is complete.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "puzzle/editor_log.h"
#include "puzzle/level.h"
#include "puzzle/level_test_support.h"

namespace lex {
namespace {

using testing::MakeTestLevel;

// Keeps the order of the log and drops entries that are not errors, so the tests pin both the
// wording and the sequence of messages.
std::vector<std::string> Errors(const CapturedLog& log) {
  std::vector<std::string> errors;
  for (const auto& entry : log.entries) {
    if (entry.isError) errors.push_back(entry.text);
  }
  return errors;
}

TEST(CheckIfWordsOk, LongestWordsTakeTheirCellsFirst) {
  // CAT takes every cell, so AT (which needs two of them) is not found in a snake kind...
  Level riddle = MakeTestLevel(LevelType::Riddle, {"AT", "CAT"}, {"CAT"});
  CapturedLog log;
  EXPECT_FALSE(riddle.CheckIfWordsOk(log));
  EXPECT_EQ(Errors(log), (std::vector<std::string>{
                             "The word: AT is contained in: CAT",
                             "!ERROR - Level is NOT completed! \n These are the only founded words: \n CAT"}));
  EXPECT_EQ(riddle.foundWords, std::vector<std::string>{"CAT"});

  // ...while word-search words may share cells.
  Level wordSearch = MakeTestLevel(LevelType::WordSearch, {"AT", "CAT"}, {"CAT"});
  CapturedLog wordSearchLog;
  EXPECT_TRUE(wordSearch.CheckIfWordsOk(wordSearchLog));
  EXPECT_EQ(Errors(wordSearchLog), std::vector<std::string>{"The word: AT is contained in: CAT"});
}

TEST(CheckIfWordsOk, ReportsContainmentOncePerContainingWord) {
  // AT can be read in both rows, but one message per containing word is expected, in the order of
  // the word list.
  Level level = MakeTestLevel(LevelType::WordSearch, {"AT", "CAT", "HAT"}, {"CAT", "HAT"});
  CapturedLog log;
  EXPECT_TRUE(level.CheckIfWordsOk(log));
  EXPECT_EQ(Errors(log), (std::vector<std::string>{"The word: AT is contained in: CAT",
                                                   "The word: AT is contained in: HAT"}));
}

TEST(CheckIfWordsOk, ARepeatedWordIsNotContainedInItsTwin) {
  // Equal words contain each other as text, so a plain substring test would report EYE twice. Each
  // of the two also has a row of its own, which completes the level.
  Level level = MakeTestLevel(LevelType::Proverb, {"EYE", "FOR", "EYE"}, {"EYE", "FOR", "EYE"});
  CapturedLog log;
  EXPECT_TRUE(level.CheckIfWordsOk(log));
  EXPECT_TRUE(Errors(log).empty()) << log.Text();
}

TEST(CheckIfWordsOk, ShowsHebrewReversedInTheLog) {
  Level level = MakeTestLevel(LevelType::Riddle, {"אב", "אבג"}, {"אבג", "אב."});
  CapturedLog log;
  EXPECT_TRUE(level.CheckIfWordsOk(log));
  // Only the logged text is reversed, letter by letter; the words in the level keep their stored
  // order and are found that way.
  EXPECT_EQ(Errors(log), std::vector<std::string>{"The word: בא is contained in: גבא"});
}

TEST(CheckIfWordsOk, EveryListedWordNeedsAPlaceOfItsOwn) {
  struct Case {
    std::vector<std::string> words;
    // The list only refers to its strings. They live as long as the cases array, so a Case must
    // not be copied out of this test.
    std::initializer_list<std::string> rows;
    bool completed;
  };
  const Case cases[] = {
      // AB lies twice, CD nowhere: two finds of one word do not make up for the missing one.
      {{"AB", "CD"}, {"AB.AB"}, false},
      // A word listed twice needs two places...
      {{"EYE", "EYE"}, {"EYE"}, false},
      // ...and is complete with them.
      {{"EYE", "FOR", "EYE"}, {"EYE", "FOR", "EYE"}, true},
      // A word found from two start cells is not an error by itself.
      {{"AB"}, {"AB.AB"}, true},
  };
  for (const Case& c : cases) {
    Level level = MakeTestLevel(LevelType::Riddle, c.words, c.rows);
    CapturedLog log;
    EXPECT_EQ(level.CheckIfWordsOk(log), c.completed) << log.Text();
  }
}

TEST(LevelEditorOps, GetRowsAndColumnsIsTheMostNearlySquareFactorisation) {
  // 7 has no factors besides 1 and itself, so it gives 2 x 3, one cell fewer than asked for, and
  // not 1 x 7. With 0 cells the first number is still 2.
  const std::pair<int, std::pair<int, int>> cases[] = {
      {12, {3, 4}}, {7, {2, 3}}, {16, {4, 4}}, {10, {2, 5}}, {36, {6, 6}}, {0, {2, 0}}};
  for (const auto& [cells, expected] : cases) EXPECT_EQ(Level::GetRowsAndColumns(cells), expected) << cells;
}

TEST(LevelEditorOps, ResetMakesAnEmptySquareGridForTheWords) {
  Level level = MakeTestLevel(LevelType::Proverb, {"CAT", "DOG", "BIRD"}, {"CAT", "DOG"});
  CapturedLog log;
  level.Reset(log);
  // The words have 3 + 3 + 4 = 10 letters. A 3 x 3 grid holds only 9, so the side is 4, and the
  // letters of the old grid are gone.
  EXPECT_EQ(level.lettersMatrix, LettersMatrix(4, 4));
  EXPECT_EQ(level.readonly_chars, "10");
  EXPECT_EQ(level.readonly_words, " | 1. CAT | 2. DOG | 3. BIRD");
  // The grid has cells, so the words are validated (and not found in an empty grid).
  EXPECT_EQ(Errors(log).size(), 1u);
}

TEST(LevelEditorOps, UpdateWordsReversesHebrewForTheDisplay) {
  Level level = MakeTestLevel(LevelType::Proverb, {"שלומ", "אב"}, {});
  CapturedLog log;
  level.UpdateWords(log);
  EXPECT_EQ(level.readonly_words, " | 1. מולש | 2. בא");
  // Counts letters, not bytes: 4 + 2 = 6, although each Hebrew letter takes two bytes in UTF-8.
  EXPECT_EQ(level.readonly_chars, "6");
  // This level has no cells, so no validation runs and nothing is logged.
  EXPECT_TRUE(log.entries.empty());
}

TEST(LevelEditorOps, FillUsesEveryLetterOnceBeforeRepeating) {
  // 30 cells with three taken leave 27 empty ones, one more than the alphabet, so the last one
  // filled has to repeat a letter.
  Level level = MakeTestLevel(LevelType::Riddle, {"CAT"}, {"CAT...", "......", "......", "......", "......"});
  level.isEnglish = true;
  level.FillLetters(7);
  EXPECT_EQ(level.lettersMatrix(0, 0), "C");
  EXPECT_EQ(level.lettersMatrix(2, 0), "T");
  // Empty cells are filled column by column; the first 26 of them take the alphabet once each.
  std::multiset<std::string> first26;
  for (int x = 0; x < 6; ++x) {
    for (int y = 0; y < 5; ++y) {
      if (!(y == 0 && x < 3) && first26.size() < 26) first26.insert(level.lettersMatrix(x, y));
    }
  }
  EXPECT_EQ(std::set<std::string>(first26.begin(), first26.end()).size(), 26u);

  Level again = MakeTestLevel(LevelType::Riddle, {"CAT"}, {"CAT...", "......", "......", "......", "......"});
  again.isEnglish = true;
  again.FillLetters(7);
  // The same seed on the same level must give the same letters.
  EXPECT_EQ(again.lettersMatrix, level.lettersMatrix);
}

TEST(LevelEditorOps, FillDrawsHebrewLettersForAHebrewLevel) {
  Level level = MakeTestLevel(LevelType::Riddle, {"אב"}, {"....", "....", "...."});
  level.FillLetters(1);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      // Checks all 12 cells, so none may be left unfilled or hold a letter from outside the list.
      EXPECT_NE(std::find(level.hebLetters.begin(), level.hebLetters.end(), level.lettersMatrix(x, y)),
                level.hebLetters.end());
    }
  }
}

TEST(LevelEditorOps, UpdateAllUpperCasesCellsAndWords) {
  Level level = MakeTestLevel(LevelType::Riddle, {"cat", "אב"}, {"caT", "א.b"});
  level.UpdateAll();
  // Hebrew has no upper case, so those letters must come through unchanged.
  EXPECT_EQ(level.words, (std::vector<std::string>{"CAT", "אב"}));
  EXPECT_EQ(level.lettersMatrix, testing::Grid({"CAT", "א.B"}));
}

}  // namespace
}  // namespace lex
