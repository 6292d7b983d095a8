#pragma once
// A cell of the letter grid: column x, row y (lettersMatrix[x, y]).
#include <string>

namespace lex {

struct GridPos {
  int x = 0;
  int y = 0;

  bool operator==(const GridPos&) const = default;
};

// "x,y", the form the editor prints and the board's position texts use.
inline std::string ToString(GridPos pos) { return std::to_string(pos.x) + "," + std::to_string(pos.y); }

}  // namespace lex
