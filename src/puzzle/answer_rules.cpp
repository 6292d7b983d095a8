/*
 * Judges a traced word against the placements still open on the board. CheckAnswer changes the
 * caller's two lists on a right answer alone, and StreakAfter turns its result string into the new
 * streak.
 */
#include "puzzle/answer_rules.h"

#include <algorithm>

namespace lex {

namespace {

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::string AnswerRules::CheckAnswer(const std::string& word, const std::vector<GridPos>& traced,
                                     std::vector<WordIndexes>& placements, std::vector<std::string>& wordsLeft) {
  if (word.empty() || !Contains(wordsLeft, word)) return "false";
  bool almost = false;
  for (const WordIndexes& placement : placements) {
    if (placement.word != word) continue;
    // One placement must hold the whole trace; tiles spread over two placements of the same word
    // leave the answer at "almost".
    if (std::all_of(traced.begin(), traced.end(), [&](GridPos pos) { return Contains(placement.path, pos); })) {
      wordsLeft.erase(std::find(wordsLeft.begin(), wordsLeft.end(), word));
      // The erase ends the life of what `placement` refers to, so the loop must be left right
      // after it.
      RemovePlacement(word, traced, placements);
      return "true";
    }
    almost = true;
  }
  return almost ? "almost" : "false";
}

void AnswerRules::RemovePlacement(const std::string& word, const std::vector<GridPos>& traced,
                                  std::vector<WordIndexes>& placements) {
  if (traced.empty()) return;
  std::erase_if(placements, [&](const WordIndexes& placement) {
    return placement.word == word && !placement.path.empty() && placement.path.front() == traced.front();
  });
}

int AnswerRules::StreakAfter(const std::string& answer, int streak, bool pays) {
  if (answer == "false") return 0;
  // From a streak of 4, a paying "true" gives 5 and an "almost" stays at 4.
  return answer == "true" && pays ? streak + 1 : streak;
}

}  // namespace lex
