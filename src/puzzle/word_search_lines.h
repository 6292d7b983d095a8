#pragma once
// The straight-line rules of word search: a selection (or a word's path) runs along one row, one
// column or one diagonal from its first cell. The word path search and the board's tracing share them.
#include <string_view>
#include <vector>

#include "puzzle/grid_pos.h"

namespace lex {

class WordSearchLines {
 public:
  // True when `currPos` lies on a row, column or diagonal through `startPos` (the same cell counts
  // as a diagonal).
  static bool IsValidMoveWordSearch(GridPos startPos, GridPos currPos);

  // "Diagonal", "Vertical" or "Horizontal": the kind of line from p1 to p2.
  static std::string_view WordSearchLineType(GridPos p1, GridPos p2);

  // True for fewer than two positions; false when a position repeats; otherwise true when every
  // position lies on a line of the same kind from the first as the second does.
  static bool CheckPosAreSameType(const std::vector<GridPos>& positions);
};

}  // namespace lex
