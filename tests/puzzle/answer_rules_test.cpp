/*
 * Checks how a traced word is judged against a small board and how the answer moves the streak.
 * CheckAnswer takes the placements and the words left by reference and changes them only on
 * "true", so each judgement that must start clean gets its own Board. StreakAfter works from the
 * answer text and on whether the word was paid.
 */
#include <gtest/gtest.h>

#include "puzzle/answer_rules.h"

namespace lex {
namespace {

// CAT along the top row and again down the first column; DOG along the second row.
struct Board {
  std::vector<WordIndexes> placements = {{"CAT", {{0, 0}, {1, 0}, {2, 0}}},
                                         {"CAT", {{0, 0}, {0, 1}, {0, 2}}},
                                         {"DOG", {{0, 1}, {1, 1}, {2, 1}}}};
  // CAT is listed once although it has two placements, so one right trace finishes the word.
  std::vector<std::string> wordsLeft = {"CAT", "DOG"};
};

TEST(AnswerRules, ARightWordOverOneOfItsPlacementsLeavesTheBoardWithThatPlacement) {
  Board board;
  EXPECT_EQ(AnswerRules::CheckAnswer("CAT", {{0, 0}, {0, 1}, {0, 2}}, board.placements, board.wordsLeft), "true");
  EXPECT_EQ(board.wordsLeft, std::vector<std::string>{"DOG"});
  ASSERT_EQ(board.placements.size(), 1u);  // both CAT placements start where the trace starts
  EXPECT_EQ(board.placements[0].word, "DOG");
  Board other;
  // Moving the start of the second CAT shows the rule for removal: only placements that start at
  // the traced first tile go, so 3 - 1 leaves 2.
  other.placements[1].path.front() = {5, 5};
  EXPECT_EQ(AnswerRules::CheckAnswer("CAT", {{0, 0}, {1, 0}, {2, 0}}, other.placements, other.wordsLeft), "true");
  EXPECT_EQ(other.placements.size(), 2u);
  EXPECT_EQ(other.placements[0].path.front(), (GridPos{5, 5}));
}

TEST(AnswerRules, OtherTracesAreAlmostOrWrongAndChangeNothing) {
  struct Case {
    const char* what;
    std::string word;
    std::vector<GridPos> traced;
    const char* answer;
  } cases[] = {
      {"the right word over other tiles", "CAT", {{0, 0}, {1, 1}, {2, 2}}, "almost"},
      {"a word not on the board", "COT", {{0, 0}, {1, 0}, {2, 0}}, "false"},
      {"nothing traced", "", {}, "false"},
  };
  for (const Case& c : cases) {
    Board board;
    EXPECT_EQ(AnswerRules::CheckAnswer(c.word, c.traced, board.placements, board.wordsLeft), c.answer) << c.what;
    EXPECT_EQ(board.wordsLeft.size(), 2u) << c.what;
    EXPECT_EQ(board.placements.size(), 3u) << c.what;
  }
  Board found;
  // The placements still contain CAT, and the trace covers one exactly. The list of words left
  // decides first.
  found.wordsLeft = {"DOG"};
  EXPECT_EQ(AnswerRules::CheckAnswer("CAT", {{0, 0}, {1, 0}, {2, 0}}, found.placements, found.wordsLeft), "false")
      << "a word found already";
}

// From a streak of 2, a paid right answer gives 3, a right but unpaid one and an "almost" keep 2,
// and a wrong one gives 0.
TEST(AnswerRules, TheStreakGrowsOnPaidRightAnswersAndStartsOverOnAWrongOne) {
  EXPECT_EQ(AnswerRules::StreakAfter("true", 2, true), 3);
  EXPECT_EQ(AnswerRules::StreakAfter("true", 2, false), 2);  // a word paid before
  EXPECT_EQ(AnswerRules::StreakAfter("almost", 2, false), 2);
  EXPECT_EQ(AnswerRules::StreakAfter("false", 2, false), 0);
}

}  // namespace
}  // namespace lex
