#pragma once
// Small builders for level tests: a grid from rows of letters, a level from a kind, words and rows.
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "puzzle/level.h"
#include "puzzle/utf8_letters.h"

namespace lex {

// Positions read as "x,y" in failure messages.
inline void PrintTo(GridPos pos, std::ostream* out) { *out << ToString(pos); }

}  // namespace lex

namespace lex::testing {

// Each row is its letters in order; "." is an empty cell.
inline LettersMatrix Grid(std::initializer_list<std::string> rows) {
  std::vector<std::vector<std::string>> cells;
  for (const std::string& row : rows) cells.push_back(SplitLetters(row));
  LettersMatrix grid(cells.empty() ? 0 : static_cast<int>(cells[0].size()), static_cast<int>(cells.size()));
  for (int y = 0; y < grid.Rows(); ++y) {
    for (int x = 0; x < grid.Columns(); ++x) {
      const std::string& letter = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      grid(x, y) = letter == "." ? "" : letter;
    }
  }
  return grid;
}

inline Level MakeTestLevel(LevelType type, std::vector<std::string> words, std::initializer_list<std::string> rows) {
  Level level;
  level.levelType = type;
  level.words = std::move(words);
  level.lettersMatrix = Grid(rows);
  return level;
}

inline std::vector<GridPos> Path(std::initializer_list<GridPos> cells) { return cells; }

}  // namespace lex::testing
