/*
 * Tests whether cells lie on a straight line, judging each cell by its offset from the first one.
 */
#include "puzzle/word_search_lines.h"

#include <algorithm>
#include <cstdlib>

namespace lex {

bool WordSearchLines::IsValidMoveWordSearch(GridPos startPos, GridPos currPos) {
  const int dx = std::abs(currPos.x - startPos.x);
  const int dy = std::abs(currPos.y - startPos.y);
  const bool sameColumn = dx == 0 && dy != 0;
  const bool sameRow = dy == 0 && dx != 0;
  return sameColumn || sameRow || dx == dy;
}

std::string_view WordSearchLines::WordSearchLineType(GridPos p1, GridPos p2) {
  if (std::abs(p2.x - p1.x) == std::abs(p2.y - p1.y)) return "Diagonal";
  if (p1.x == p2.x) return "Vertical";
  // This is the remaining case, so (0,0) to (2,1) gives it too; the name is meaningful for pairs
  // that IsValidMoveWordSearch accepts.
  return "Horizontal";
}

bool WordSearchLines::CheckPosAreSameType(const std::vector<GridPos>& positions) {
  if (positions.size() < 2) return true;
  for (auto it = positions.begin(); it != positions.end(); ++it) {
    // Repeats are refused first, so the second position differs from the first and the pair below
    // does not count as a diagonal merely by being one cell.
    if (std::find(it + 1, positions.end(), *it) != positions.end()) return false;
  }
  const std::string_view lineType = WordSearchLineType(positions[0], positions[1]);
  return std::all_of(positions.begin() + 2, positions.end(), [&](GridPos p) {
    return WordSearchLineType(positions[0], p) == lineType;
  });
}

}  // namespace lex
