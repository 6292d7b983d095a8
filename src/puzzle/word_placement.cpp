/*
 * Finds the paths of a level's words on a working copy of its letters, then lists the cells no
 * path has used. A failure is reported in problem, which callers must check before relying on the
 * lists.
 */
#include "puzzle/word_placement.h"

#include "puzzle/level.h"

namespace lex {

bool DisablesUnusedCells(const Level& level) {
  return level.levelType == LevelType::Proverb || level.levelType == LevelType::RelatedWords ||
         level.levelType == LevelType::WordBuilding;
}

WordPlacements SetWordIndexes(const Level& level) {
  WordPlacements placements;
  placements.problem = GridSizeProblem(level.lettersMatrix);
  if (!placements.problem.empty()) return placements;
  LettersMatrix working = level.lettersMatrix;
  const bool isWordSearch = level.levelType == LevelType::WordSearch;

  // One budget serves the whole level, so steps spent on one word leave fewer for the next.
  PathSearchBudget budget;
  for (const std::string& word : WordsLongestFirst(level.words)) {
    for (std::vector<GridPos>& path : FindWordPaths(level.levelType, word, working, !isWordSearch, budget)) {
      placements.wordsIndexes.push_back({word, std::move(path)});
    }
    if (budget.Exhausted()) {
      placements.problem = SearchGaveUpProblem(word, budget);
      // Returns with the placements found so far and no disabled cells.
      return placements;
    }
  }

  if (DisablesUnusedCells(level)) {
    for (int x = 0; x < working.Columns(); ++x) {
      for (int y = 0; y < working.Rows(); ++y) {
        if (working(x, y) != kUsedCell) placements.disabledCells.push_back({x, y});
      }
    }
  }
  return placements;
}

}  // namespace lex
