#pragma once
// An estimate of how hard a level is to solve, from what a player faces on the board: the size of
// the grid, how long the answers are, how many decoy letters stand around them and how often their
// paths turn. It fills `levelDifficulity`, which orders the catalogue; docs/editor.md gives the
// formula.
#include <cstddef>
#include <optional>
#include <string>

#include "puzzle/level.h"
#include "puzzle/word_placement.h"

namespace lex::editor {

struct DifficultyEstimate {
  int columns = 0;
  int rows = 0;
  std::size_t words = 0;
  // Letters of all answers, each word counted as often as it is listed.
  std::size_t answerLetters = 0;
  // Playable cells outside every answer (none in the kinds that disable them).
  std::size_t decoys = 0;
  // Snake kinds: the turns along the answers' paths. Word search: the answers on a diagonal and
  // those that read against the edition's direction (each counts as one).
  std::size_t bends = 0;
  // From 1 (easiest) to 10, to one decimal.
  float score = 1;
};

// Nothing when the board does not place every word: the estimate reads their paths.
std::optional<DifficultyEstimate> EstimateDifficulty(const Level& level, const WordPlacements& placements);

// "3.4 (4x4 grid, 2 words, 7 letters, 11 decoys, 2 bends)"
std::string DifficultyText(const DifficultyEstimate& estimate);

}  // namespace lex::editor
