/*
 * Rates a level from 1 to 10 by the size of its grid, the mean length of its answers, the share of
 * decoy cells and how crooked or awkward the answer lines are. EstimateDifficulty picks one path
 * for each listed word, sums up what those paths show, scales each part to between 0 and 1 and
 * adds them by weight. It gives no estimate when a word has no path. DifficultyText prints the
 * score with the counts behind it.
 */
#include "tools/level_editor/level_difficulty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "puzzle/utf8_letters.h"

namespace lex::editor {

namespace {

// How much each part weighs in the score; together they make 1.
constexpr double kSizeWeight = 0.35;
constexpr double kLengthWeight = 0.25;
constexpr double kDecoyWeight = 0.2;
constexpr double kBendWeight = 0.2;

double Clamped(double value) { return std::clamp(value, 0.0, 1.0); }

GridPos Step(GridPos from, GridPos to) { return {to.x - from.x, to.y - from.y}; }

// A turn needs two steps and so three cells, which is why the loop starts at 2. A straight path
// has 0 turns, and three cells in an L have 1.
std::size_t TurnsAlong(const std::vector<GridPos>& path) {
  std::size_t turns = 0;
  for (std::size_t i = 2; i < path.size(); ++i) {
    if (!(Step(path[i - 2], path[i - 1]) == Step(path[i - 1], path[i]))) ++turns;
  }
  return turns;
}

// A word-search line is harder to spot on a diagonal, or read against the edition's direction
// (right to left in English, left to right in Hebrew, or upwards).
std::size_t LineHardness(const std::vector<GridPos>& path, bool isEnglish) {
  if (path.size() < 2) return 0;
  // A word-search line is straight, so its first step gives the direction of the whole path.
  const GridPos step = Step(path[0], path[1]);
  const bool diagonal = step.x != 0 && step.y != 0;
  // Sideways and upwards together still count once, so a line scores at most 2. In English the
  // step (-1,-1) is diagonal and backwards and scores 2, while (1,0) scores 0.
  const bool backwards = (isEnglish ? step.x < 0 : step.x > 0) || step.y < 0;
  return (diagonal ? 1 : 0) + (backwards ? 1 : 0);
}

// The path the board keeps first for each listed copy of each word.
std::optional<std::vector<const std::vector<GridPos>*>> AnswerPaths(const Level& level, const WordPlacements& placements) {
  std::vector<const std::vector<GridPos>*> paths;
  // Marks the placements already used, so a word listed twice gets two different paths when the
  // board has them.
  std::vector<bool> taken(placements.wordsIndexes.size(), false);
  for (const std::string& word : level.words) {
    std::size_t i = 0;
    while (i < taken.size() && (taken[i] || placements.wordsIndexes[i].word != word)) ++i;
    if (i == taken.size()) {
      // A copy without a place of its own: one that is there counts again.
      const auto any = std::find_if(placements.wordsIndexes.begin(), placements.wordsIndexes.end(),
                                    [&](const WordIndexes& entry) { return entry.word == word; });
      if (any == placements.wordsIndexes.end()) return std::nullopt;
      // The paths are pointers into `placements`, not copies, so they are valid only as long as
      // the placements live unchanged.
      paths.push_back(&any->path);
      continue;
    }
    taken[i] = true;
    paths.push_back(&placements.wordsIndexes[i].path);
  }
  return paths;
}

}  // namespace

std::optional<DifficultyEstimate> EstimateDifficulty(const Level& level, const WordPlacements& placements) {
  if (level.words.empty() || !placements.Complete()) return std::nullopt;
  const std::optional<std::vector<const std::vector<GridPos>*>> paths = AnswerPaths(level, placements);
  if (!paths) return std::nullopt;

  DifficultyEstimate estimate;
  estimate.columns = level.lettersMatrix.Columns();
  estimate.rows = level.lettersMatrix.Rows();
  estimate.words = level.words.size();
  std::set<std::pair<int, int>> answerCells;
  for (const std::vector<GridPos>* path : *paths) {
    // Letters are counted along each path, so a cell shared by two answers counts twice here but
    // only once in `answerCells`, which the decoys are taken from.
    estimate.answerLetters += path->size();
    estimate.bends += level.levelType == LevelType::WordSearch ? LineHardness(*path, level.isEnglish) : TurnsAlong(*path);
    for (GridPos pos : *path) answerCells.insert({pos.x, pos.y});
  }
  const std::size_t cells = static_cast<std::size_t>(estimate.columns * estimate.rows);
  if (!DisablesUnusedCells(level)) estimate.decoys = cells - std::min(cells, answerCells.size());

  // A 3x3 grid with 9 cells gives 0 and a 10x10 grid with 100 gives 1.
  const double size = Clamped((static_cast<double>(cells) - 9) / 91);
  const double meanLength = static_cast<double>(estimate.answerLetters) / static_cast<double>(estimate.words);
  // A mean of 2 letters or fewer gives 0, 6 gives 0.5, and 10 or more gives 1.
  const double length = Clamped((meanLength - 2) / 8);
  const double decoys = cells == 0 ? 0 : static_cast<double>(estimate.decoys) / static_cast<double>(cells);
  // A path of n cells has n - 1 steps, so letters minus words is the number of steps in the level.
  // The minimum of 1 prevents a division by zero when each answer is a single cell.
  const double steps = static_cast<double>(std::max<std::size_t>(1, estimate.answerLetters - estimate.words));
  const double bends = Clamped(static_cast<double>(estimate.bends) / steps);
  // A 5x5 grid with 4 words, 16 letters, no shared cells, 9 decoys and 3 bends has size 0.18,
  // length 0.25, decoys 0.36 and bends 3/12 = 0.25. Weighted they add up to about 0.246, and 1 + 9
  // * 0.246 is rounded to 3.2.
  const double score = 1 + 9 * (kSizeWeight * size + kLengthWeight * length + kDecoyWeight * decoys + kBendWeight * bends);
  // One decimal is kept, the same as DifficultyText prints, so the stored value and the printed
  // one agree.
  estimate.score = static_cast<float>(std::round(score * 10) / 10);
  return estimate;
}

std::string DifficultyText(const DifficultyEstimate& estimate) {
  const auto count = [](std::size_t number, const char* one, const char* many) {
    return std::to_string(number) + " " + (number == 1 ? one : many);
  };
  char score[16];
  std::snprintf(score, sizeof score, "%.1f", static_cast<double>(estimate.score));
  return std::string(score) + " (" + std::to_string(estimate.columns) + "x" + std::to_string(estimate.rows) + " grid, " +
         count(estimate.words, "word", "words") + ", " + count(estimate.answerLetters, "letter", "letters") + ", " +
         count(estimate.decoys, "decoy", "decoys") + ", " + count(estimate.bends, "bend", "bends") + ")";
}

}  // namespace lex::editor
