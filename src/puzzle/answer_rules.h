// AnswerRules: the rules of a traced answer, apart from the board's scene, so they can be
// checked on their own. A word traced over tiles is "true" when it is one of the words still
// to find and every traced tile lies on one placement of it (the word and that placement then
// leave the board); "almost" when it is such a word over other tiles; "false" otherwise. The
// streak counts right answers that pay; a wrong answer starts it over.
#pragma once

#include <string>
#include <vector>

#include "puzzle/grid_pos.h"
#include "puzzle/word_placement.h"

namespace lex {

class AnswerRules {
 public:
  AnswerRules() = delete;

  // "true", "almost" or "false"; a "true" answer removes the word from `wordsLeft` and its
  // placement from `placements`.
  static std::string CheckAnswer(const std::string& word, const std::vector<GridPos>& traced,
                                 std::vector<WordIndexes>& placements, std::vector<std::string>& wordsLeft);
  // Removes the placement of `word` that starts where `traced` starts.
  static void RemovePlacement(const std::string& word, const std::vector<GridPos>& traced,
                              std::vector<WordIndexes>& placements);
  // The streak after an answer: a right answer that `pays` (a word found for the first time in
  // this level, or its last word) adds one, a wrong one gives 0, anything else keeps it.
  static int StreakAfter(const std::string& answer, int streak, bool pays);
};

}  // namespace lex
