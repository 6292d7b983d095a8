// The word path search (declared in level.h).
//
// Its answers are those of the plain recursive search: the candidate cell is tested, then the next
// letter is tried at the eight neighbours in a fixed order, and the first full path wins. Only
// searching that cannot change an answer is skipped:
// - a word that needs more of a letter than the grid holds is not searched at all (a path never
//   uses a cell twice, and a word-search line longer than the grid does not exist either);
// - a cell from which the rest of the word cannot be walked, even with cells reused, is never
//   entered (a table worked out once per word, from the last letter back);
// - a snake path backs out as soon as the unused cells it can still reach do not hold the letters
//   it still needs.
// The last two cost more than most searches save, so a search runs plain until it has taken a
// couple of thousand steps from one start cell, and only then again with them. Used cells are a
// flag per cell rather than a scan of the path.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "puzzle/level.h"
#include "puzzle/utf8_letters.h"
#include "puzzle/word_search_lines.h"

namespace lex {

namespace {

// The next letter is tried at these neighbours of the last found cell, in this order; the first
// that completes the word wins, which decides between several possible paths.
constexpr GridPos kNeighbourSteps[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {1, -1}, {-1, 1}};

// Below this many letters still to find, backing out of a dead end costs less than checking for one.
constexpr std::size_t kReachCheckMinLetters = 6;
// A search from one start cell runs plain for this many steps; one that needs more is run again
// from the start with the shortcuts, whose tables cost more than most searches.
constexpr long kPlainSteps = 2000;

class PathSearch {
 public:
  PathSearch(LevelType gameType, const std::vector<std::string>& letters, const LettersMatrix& matrix,
             PathSearchBudget& budget)
      : isWordSearch(gameType == LevelType::WordSearch), matrix(matrix), budget(budget),
        cellCount(static_cast<std::size_t>(matrix.Columns()) * static_cast<std::size_t>(matrix.Rows())) {
    for (const std::string& letter : letters) wordLetters.push_back(LetterId(letter));
    for (int y = 0; y < matrix.Rows(); ++y) {
      for (int x = 0; x < matrix.Columns(); ++x) cellLetters.push_back(FindLetterId(matrix(x, y)));
    }
    used.assign(cellCount, 0);
  }

  // False when the grid's cells cannot spell the word however they are walked.
  bool GridHoldsTheLetters() const {
    const std::size_t longestLine = static_cast<std::size_t>(std::max(matrix.Columns(), matrix.Rows()));
    if (wordLetters.size() > cellCount) return false;
    if (isWordSearch && wordLetters.size() > longestLine) return false;
    std::vector<std::size_t> needed(letterKeys.size(), 0);
    std::vector<std::size_t> held(letterKeys.size(), 0);
    for (int id : wordLetters) ++needed[static_cast<std::size_t>(id)];
    for (int id : cellLetters) {
      if (id >= 0) ++held[static_cast<std::size_t>(id)];
    }
    for (std::size_t id = 0; id < needed.size(); ++id) {
      if (needed[id] > held[id]) return false;
    }
    return true;
  }

  // The search from letter `ind` at `search`, the last found cell being `lastFound`; `found`
  // holds the cells of the letters before `ind`.
  const std::vector<GridPos>* Run(std::size_t ind, GridPos search, GridPos lastFound, std::vector<GridPos>& found) {
    path = &found;
    std::fill(used.begin(), used.end(), 0);
    for (GridPos cell : found) {
      if (matrix.Contains(cell)) used[Index(cell)] = 1;
    }
    plainSteps = 0;
    const std::vector<GridPos>* result = Visit(ind, search, lastFound);
    if (!pruning && plainSteps > kPlainSteps && !budget.Exhausted()) {
      pruning = true;
      WorkOutReachableTails();
      result = Visit(ind, search, lastFound);
    }
    return result;
  }

  bool HoldsFirstLetter(GridPos cell) const { return !wordLetters.empty() && cellLetters[Index(cell)] == wordLetters[0]; }

  // The cells of a path found: they no longer hold a letter for later starts.
  void ForgetCells(const std::vector<GridPos>& cells) {
    for (GridPos cell : cells) cellLetters[Index(cell)] = -1;
  }

 private:
  // Out of steps, or out of plain steps before the shortcuts are on.
  bool Stopped() const { return budget.Exhausted() || (!pruning && plainSteps > kPlainSteps); }

  const std::vector<GridPos>* Visit(std::size_t ind, GridPos search, GridPos lastFound) {
    if (!budget.TakeStep() || (!pruning && ++plainSteps > kPlainSteps)) return nullptr;
    if (!matrix.Contains(search)) return nullptr;
    if (std::abs(search.x - lastFound.x) > 1 || std::abs(search.y - lastFound.y) > 1) return nullptr;
    std::vector<GridPos>& found = *path;
    if (isWordSearch && !found.empty()) {
      if (!WordSearchLines::IsValidMoveWordSearch(found.front(), search) ||
          !WordSearchLines::CheckPosAreSameType(found)) {
        return nullptr;
      }
    }
    // Completion is confirmed on the cell after the last letter, which has passed the tests above.
    if (ind == wordLetters.size()) return &found;
    const std::size_t cell = Index(search);
    if (!isWordSearch && used[cell]) return nullptr;
    if (ind > wordLetters.size() || cellLetters[cell] != wordLetters[ind]) return nullptr;
    if (pruning && !tailReachable[ind * cellCount + cell]) return nullptr;

    found.push_back(search);
    used[cell] = 1;
    const std::vector<GridPos>* result = nullptr;
    if (!pruning || isWordSearch || FreeCellsHoldTheRest(ind, search)) {
      for (GridPos step : kNeighbourSteps) {
        result = Visit(ind + 1, {search.x + step.x, search.y + step.y}, search);
        if (result != nullptr && result->size() >= wordLetters.size()) return result;
        if (Stopped()) break;
      }
    }
    found.pop_back();
    used[cell] = 0;
    return result;
  }

  // tailReachable[ind][cell]: the cell holds letter `ind` and the letters after it can be walked
  // from it through neighbours (cells may repeat), ending next to a cell inside the grid.
  void WorkOutReachableTails() {
    tailReachable.assign(wordLetters.size() * cellCount, 0);
    for (std::size_t ind = wordLetters.size(); ind-- > 0;) {
      for (int y = 0; y < matrix.Rows(); ++y) {
        for (int x = 0; x < matrix.Columns(); ++x) {
          const std::size_t cell = Index({x, y});
          if (cellLetters[cell] != wordLetters[ind]) continue;
          tailReachable[ind * cellCount + cell] = HasNeighbour({x, y}, ind + 1);
        }
      }
    }
  }

  // A neighbour inside the grid from which letter `next` on can be walked (any neighbour when the
  // word is complete).
  bool HasNeighbour(GridPos cell, std::size_t next) const {
    for (GridPos step : kNeighbourSteps) {
      const GridPos neighbour{cell.x + step.x, cell.y + step.y};
      if (!matrix.Contains(neighbour)) continue;
      if (next == wordLetters.size() || tailReachable[next * cellCount + Index(neighbour)]) return true;
    }
    return false;
  }

  // The letters after `ind` must lie on unused cells reachable from `cell` through unused cells
  // that hold one of them.
  bool FreeCellsHoldTheRest(std::size_t ind, GridPos cell) {
    const std::size_t rest = wordLetters.size() - ind - 1;
    if (rest < kReachCheckMinLetters) return true;
    std::vector<std::size_t> stillNeeded(letterKeys.size(), 0);
    for (std::size_t i = ind + 1; i < wordLetters.size(); ++i) ++stillNeeded[static_cast<std::size_t>(wordLetters[i])];
    const std::vector<std::size_t> neededAtAll = stillNeeded;
    std::size_t missing = rest;
    reach.assign(cellCount, 0);
    stack.assign(1, cell);
    while (!stack.empty() && missing > 0) {
      const GridPos at = stack.back();
      stack.pop_back();
      for (GridPos step : kNeighbourSteps) {
        const GridPos next{at.x + step.x, at.y + step.y};
        if (!matrix.Contains(next)) continue;
        const std::size_t index = Index(next);
        const int letter = cellLetters[index];
        if (used[index] || reach[index] || letter < 0 || neededAtAll[static_cast<std::size_t>(letter)] == 0) continue;
        reach[index] = 1;
        stack.push_back(next);
        std::size_t& need = stillNeeded[static_cast<std::size_t>(letter)];
        if (need > 0) {
          --need;
          --missing;
        }
      }
    }
    return missing == 0;
  }

  // A text of up to seven bytes as one number, so that cells compare without string compares; a
  // letter is at most four bytes, so longer texts are no letter (0).
  static std::uint64_t TextKey(const std::string& text) {
    if (text.empty() || text.size() > 7) return 0;
    std::uint64_t key = text.size();
    for (char c : text) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
  }

  int LetterId(const std::string& letter) {
    const int id = FindLetterId(letter);
    if (id >= 0) return id;
    letterKeys.push_back(TextKey(letter));
    return static_cast<int>(letterKeys.size()) - 1;
  }

  int FindLetterId(const std::string& text) const {
    const std::uint64_t key = TextKey(text);
    const auto found = std::find(letterKeys.begin(), letterKeys.end(), key);
    return key == 0 || found == letterKeys.end() ? -1 : static_cast<int>(found - letterKeys.begin());
  }

  std::size_t Index(GridPos cell) const {
    return static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(matrix.Columns()) + static_cast<std::size_t>(cell.x);
  }

  bool isWordSearch;
  const LettersMatrix& matrix;
  PathSearchBudget& budget;
  std::size_t cellCount;
  // The word's distinct letters (by TextKey); the word and the cells by their index in this list
  // (-1: none of them).
  std::vector<std::uint64_t> letterKeys;
  std::vector<int> wordLetters;
  std::vector<int> cellLetters;
  // The shortcuts' table, worked out when a search first needs it.
  bool pruning = false;
  long plainSteps = 0;
  std::vector<unsigned char> tailReachable;
  std::vector<unsigned char> used;
  std::vector<GridPos>* path = nullptr;
  // Scratch space of FreeCellsHoldTheRest.
  std::vector<unsigned char> reach;
  std::vector<GridPos> stack;
};

}  // namespace

const std::vector<GridPos>* CheckWordIndexesWS(LevelType gameType, const std::string& word,
                                               const LettersMatrix& lettersMatrix, int ind, int /*startX*/,
                                               int /*startY*/, int searchX, int searchY, int lfoundX,
                                               int lfoundY, std::vector<GridPos>& foundedInds) {
  if (ind < 0) return nullptr;
  PathSearchBudget budget;
  PathSearch search(gameType, SplitLetters(word), lettersMatrix, budget);
  // Resumed searches bring cells of their own; only a fresh one can be judged by the grid alone.
  if (ind == 0 && !search.GridHoldsTheLetters()) return nullptr;
  return search.Run(static_cast<std::size_t>(ind), {searchX, searchY}, {lfoundX, lfoundY}, foundedInds);
}

std::optional<std::vector<GridPos>> FindWordPath(LevelType gameType, const std::string& word,
                                                 const LettersMatrix& lettersMatrix, GridPos start) {
  std::vector<GridPos> found;
  const std::vector<GridPos>* path = CheckWordIndexesWS(gameType, word, lettersMatrix, 0, start.x, start.y, start.x,
                                                        start.y, start.x, start.y, found);
  if (path == nullptr || path->size() != CountLetters(word) || path->empty()) return std::nullopt;
  return *path;
}

std::vector<std::vector<GridPos>> FindWordPaths(LevelType gameType, const std::string& word, LettersMatrix& matrix,
                                                bool markCells, PathSearchBudget& budget) {
  std::vector<std::vector<GridPos>> paths;
  const std::vector<std::string> letters = SplitLetters(word);
  if (letters.empty()) return paths;
  PathSearch search(gameType, letters, matrix, budget);
  bool gridHoldsTheLetters = search.GridHoldsTheLetters();
  for (int x = 0; x < matrix.Columns(); ++x) {
    for (int y = 0; y < matrix.Rows(); ++y) {
      if (budget.Exhausted() || !gridHoldsTheLetters) return paths;
      if (!search.HoldsFirstLetter({x, y})) continue;
      std::vector<GridPos> found;
      const std::vector<GridPos>* path = search.Run(0, {x, y}, {x, y}, found);
      if (path == nullptr || path->size() != letters.size()) continue;
      if (markCells) {
        for (GridPos pos : *path) matrix(pos) = kUsedCell;
        search.ForgetCells(*path);
        gridHoldsTheLetters = search.GridHoldsTheLetters();
      }
      paths.push_back(*path);
    }
  }
  return paths;
}

}  // namespace lex
