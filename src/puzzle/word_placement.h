#pragma once
// Where every answer of a level lies on the board: the placements the answer check compares a
// traced word with, and the cells that belong to no answer, which the board disables in the kinds
// that show only answer letters.
#include <string>
#include <vector>

#include "puzzle/grid_pos.h"

namespace lex {

class Level;

// One placement: the word and the cells of its path, first letter first.
struct WordIndexes {
  std::string word;
  std::vector<GridPos> path;

  bool operator==(const WordIndexes&) const = default;
};

struct WordPlacements {
  // Longest words first; a word found from several start cells has one entry per start cell.
  std::vector<WordIndexes> wordsIndexes;
  // Cells outside every answer that the board disables (Proverb, RelatedWords and WordBuilding),
  // column by column.
  std::vector<GridPos> disabledCells;
  // Why the placements could not be worked out, or "" when they were: a grid larger than the
  // board's, or a search that ran out of steps. The board does not open such a level.
  std::string problem;

  bool Complete() const { return problem.empty(); }
};

WordPlacements SetWordIndexes(const Level& level);

// True for the kinds whose letters outside every answer are disabled rather than left as decoys.
bool DisablesUnusedCells(const Level& level);

}  // namespace lex
