#include "tools/level_editor/level_maker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "puzzle/utf8_letters.h"
#include "puzzle/word_placement.h"

namespace lex::editor {

namespace {

constexpr int kAttemptsPerSize = 40;
// Steps one layout attempt may take before it gives up and the next attempt starts afresh.
constexpr long kStepBudget = 100000;
constexpr GridPos kSteps[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {1, -1}, {-1, 1}};

using Letters = std::vector<std::string>;
using Path = std::vector<GridPos>;

GridPos Add(GridPos a, GridPos b) { return {a.x + b.x, a.y + b.y}; }

std::vector<GridPos> AllCells(const LettersMatrix& grid) {
  std::vector<GridPos> cells;
  for (int x = 0; x < grid.Columns(); ++x) {
    for (int y = 0; y < grid.Rows(); ++y) cells.push_back({x, y});
  }
  return cells;
}

// Lays words one after another along self-avoiding eight-neighbour paths, backtracking over
// earlier words. Cells with few free neighbours go first, so that paths hug edges and the free
// cells stay in one piece.
class SnakeLayout {
 public:
  SnakeLayout(LettersMatrix& grid, const std::vector<Letters>& words, std::mt19937& random)
      : grid(grid), words(words), random(random), paths(words.size()) {}

  bool Run() { return PlaceWord(0); }
  const std::vector<Path>& Paths() const { return paths; }

 private:
  bool IsFree(GridPos cell) const { return grid.Contains(cell) && grid(cell).empty(); }

  int FreeNeighbours(GridPos cell) const {
    return static_cast<int>(std::count_if(std::begin(kSteps), std::end(kSteps),
                                          [&](GridPos step) { return IsFree(Add(cell, step)); }));
  }

  std::vector<GridPos> Ordered(std::vector<GridPos> cells) {
    std::shuffle(cells.begin(), cells.end(), random);
    std::stable_sort(cells.begin(), cells.end(),
                     [&](GridPos a, GridPos b) { return FreeNeighbours(a) < FreeNeighbours(b); });
    return cells;
  }

  bool PlaceWord(std::size_t index) {
    if (index == words.size()) return true;
    std::vector<GridPos> starts;
    for (GridPos cell : AllCells(grid)) {
      if (IsFree(cell)) starts.push_back(cell);
    }
    for (GridPos start : Ordered(std::move(starts))) {
      if (Extend(index, 0, start)) return true;
      if (budget < 0) return false;
    }
    return false;
  }

  bool Extend(std::size_t index, std::size_t letter, GridPos cell) {
    if (--budget < 0) return false;
    grid(cell) = words[index][letter];
    paths[index].push_back(cell);
    if (letter + 1 == words[index].size()) {
      if (RemainingWordsFit(index + 1) && PlaceWord(index + 1)) return true;
    } else {
      std::vector<GridPos> next;
      for (GridPos step : kSteps) {
        if (IsFree(Add(cell, step))) next.push_back(Add(cell, step));
      }
      for (GridPos candidate : Ordered(std::move(next))) {
        if (Extend(index, letter + 1, candidate)) return true;
      }
    }
    grid(cell).clear();
    paths[index].pop_back();
    return false;
  }

  // The free cells form pieces; a piece smaller than the shortest word left is wasted, and the
  // waste must not exceed the spare cells.
  bool RemainingWordsFit(std::size_t next) const {
    if (next == words.size()) return true;
    std::size_t letters = 0;
    std::size_t shortest = SIZE_MAX;
    std::size_t longest = 0;
    for (std::size_t i = next; i < words.size(); ++i) {
      letters += words[i].size();
      shortest = std::min(shortest, words[i].size());
      longest = std::max(longest, words[i].size());
    }
    std::vector<bool> seen(static_cast<std::size_t>(grid.Columns() * grid.Rows()), false);
    std::size_t freeCells = 0;
    std::size_t wasted = 0;
    std::size_t largest = 0;
    for (GridPos cell : AllCells(grid)) {
      if (!IsFree(cell) || seen[Index(cell)]) continue;
      const std::size_t size = PieceSize(cell, seen);
      freeCells += size;
      largest = std::max(largest, size);
      if (size < shortest) wasted += size;
    }
    return freeCells >= letters && wasted <= freeCells - letters && largest >= longest;
  }

  std::size_t PieceSize(GridPos start, std::vector<bool>& seen) const {
    std::vector<GridPos> stack{start};
    seen[Index(start)] = true;
    std::size_t size = 0;
    while (!stack.empty()) {
      const GridPos cell = stack.back();
      stack.pop_back();
      ++size;
      for (GridPos step : kSteps) {
        const GridPos next = Add(cell, step);
        if (IsFree(next) && !seen[Index(next)]) {
          seen[Index(next)] = true;
          stack.push_back(next);
        }
      }
    }
    return size;
  }

  std::size_t Index(GridPos cell) const { return static_cast<std::size_t>(cell.y * grid.Columns() + cell.x); }

  LettersMatrix& grid;
  const std::vector<Letters>& words;
  std::mt19937& random;
  std::vector<Path> paths;
  long budget = kStepBudget;
};

// Lays words on straight lines in any of the eight directions; words may cross where they share
// a letter.
class LineLayout {
 public:
  LineLayout(LettersMatrix& grid, const std::vector<Letters>& words, std::mt19937& random)
      : grid(grid), words(words), random(random), paths(words.size()) {}

  bool Run() { return PlaceWord(0); }
  const std::vector<Path>& Paths() const { return paths; }

 private:
  bool PlaceWord(std::size_t index) {
    if (index == words.size()) return true;
    std::vector<std::pair<GridPos, GridPos>> lines;
    for (GridPos start : AllCells(grid)) {
      for (GridPos step : kSteps) lines.emplace_back(start, step);
    }
    std::shuffle(lines.begin(), lines.end(), random);
    for (const auto& [start, step] : lines) {
      if (--budget < 0) return false;
      if (!Fits(words[index], start, step)) continue;
      std::vector<GridPos> written;
      Path& path = paths[index];
      path.clear();
      for (std::size_t i = 0; i < words[index].size(); ++i) {
        const GridPos cell{start.x + step.x * static_cast<int>(i), start.y + step.y * static_cast<int>(i)};
        if (grid(cell).empty()) written.push_back(cell);
        grid(cell) = words[index][i];
        path.push_back(cell);
      }
      if (PlaceWord(index + 1)) return true;
      for (GridPos cell : written) grid(cell).clear();
    }
    return false;
  }

  bool Fits(const Letters& word, GridPos start, GridPos step) const {
    for (std::size_t i = 0; i < word.size(); ++i) {
      const GridPos cell{start.x + step.x * static_cast<int>(i), start.y + step.y * static_cast<int>(i)};
      if (!grid.Contains(cell) || (!grid(cell).empty() && grid(cell) != word[i])) return false;
    }
    return true;
  }

  LettersMatrix& grid;
  const std::vector<Letters>& words;
  std::mt19937& random;
  std::vector<Path> paths;
  long budget = kStepBudget;
};

bool SameCells(Path a, Path b) {
  const auto byPosition = [](GridPos p, GridPos q) { return p.x != q.x ? p.x < q.x : p.y < q.y; };
  std::sort(a.begin(), a.end(), byPosition);
  std::sort(b.begin(), b.end(), byPosition);
  return a == b;
}

// True when the word can be traced over a path that takes at least one cell outside `answerCells`.
class FillCopyFinder {
 public:
  FillCopyFinder(const LettersMatrix& grid, const std::vector<bool>& answerCells, bool straight)
      : grid(grid), answerCells(answerCells), straight(straight) {}

  bool Finds(const Letters& word) {
    for (GridPos start : AllCells(grid)) {
      if (straight) {
        for (GridPos step : kSteps) {
          if (LineFinds(word, start, step)) return true;
        }
      } else if (SnakeFinds(word, 0, start, 0)) {
        return true;
      }
    }
    return false;
  }

 private:
  bool IsAnswer(GridPos cell) const { return answerCells[static_cast<std::size_t>(cell.y * grid.Columns() + cell.x)]; }

  bool LineFinds(const Letters& word, GridPos start, GridPos step) const {
    bool throughFill = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const GridPos cell{start.x + step.x * static_cast<int>(i), start.y + step.y * static_cast<int>(i)};
      if (!grid.Contains(cell) || grid(cell) != word[i]) return false;
      throughFill = throughFill || !IsAnswer(cell);
    }
    return throughFill;
  }

  bool SnakeFinds(const Letters& word, std::size_t letter, GridPos cell, int fillCells) {
    if (!grid.Contains(cell) || grid(cell) != word[letter] || std::find(path.begin(), path.end(), cell) != path.end()) {
      return false;
    }
    fillCells += IsAnswer(cell) ? 0 : 1;
    if (letter + 1 == word.size()) return fillCells > 0;
    path.push_back(cell);
    bool found = false;
    for (GridPos step : kSteps) {
      if (SnakeFinds(word, letter + 1, Add(cell, step), fillCells)) {
        found = true;
        break;
      }
    }
    path.pop_back();
    return found;
  }

  const LettersMatrix& grid;
  const std::vector<bool>& answerCells;
  bool straight;
  Path path;
};

// The board must find exactly the laid paths, and where letters outside the answers stay
// playable, none of them may spell another copy of a word. (A word-search palindrome is found
// from both ends: two entries over the same cells.)
bool LayoutHolds(const Level& level, const std::vector<std::string>& laidWords, const std::vector<Path>& laidPaths) {
  std::vector<bool> matched(laidPaths.size(), false);
  for (const WordIndexes& entry : SetWordIndexes(level).wordsIndexes) {
    std::optional<std::size_t> laid;
    for (std::size_t i = 0; i < laidPaths.size(); ++i) {
      if (laidWords[i] != entry.word || !SameCells(laidPaths[i], entry.path)) continue;
      if (!laid || !matched[i]) laid = i;
    }
    if (!laid) return false;
    matched[*laid] = true;
  }
  if (std::find(matched.begin(), matched.end(), false) != matched.end()) return false;
  if (DisablesUnusedCells(level)) return true;

  const LettersMatrix& grid = level.lettersMatrix;
  std::vector<bool> answerCells(static_cast<std::size_t>(grid.Columns() * grid.Rows()), false);
  for (const Path& path : laidPaths) {
    for (GridPos cell : path) answerCells[static_cast<std::size_t>(cell.y * grid.Columns() + cell.x)] = true;
  }
  FillCopyFinder finder(grid, answerCells, level.levelType == LevelType::WordSearch);
  return std::none_of(laidWords.begin(), laidWords.end(),
                      [&](const std::string& word) { return finder.Finds(SplitLetters(word)); });
}

std::string SizeText(std::pair<int, int> size) { return std::to_string(size.first) + "x" + std::to_string(size.second); }

// The grids to try, smallest first; nothing, with `error`, when the words cannot fit any.
std::optional<std::vector<std::pair<int, int>>> CandidateSizes(const MakeRequest& request, std::size_t totalLetters,
                                                               std::size_t longest, std::string& error) {
  const bool straight = request.type == LevelType::WordSearch;
  if (request.size) {
    const auto [columns, rows] = *request.size;
    if (straight && longest > static_cast<std::size_t>(std::max(columns, rows))) {
      error = "a word of " + std::to_string(longest) + " letters is longer than a " + SizeText(*request.size) +
              " grid can hold on a line";
      return std::nullopt;
    }
    if (!straight && totalLetters > static_cast<std::size_t>(columns * rows)) {
      error = "the words need " + std::to_string(totalLetters) + " cells; a " + SizeText(*request.size) +
              " grid has " + std::to_string(columns * rows);
      return std::nullopt;
    }
    return std::vector<std::pair<int, int>>{*request.size};
  }
  const std::size_t largest = kMaxGridSide;
  if (straight ? longest > largest : totalLetters > largest * largest) {
    error = straight ? "a word of " + std::to_string(longest) + " letters is longer than the largest grid (10x10) holds"
                     : "the words need " + std::to_string(totalLetters) + " cells, more than the largest grid (10x10) has";
    return std::nullopt;
  }
  const double cells = straight ? static_cast<double>(totalLetters) * 1.3 : static_cast<double>(totalLetters);
  int side = std::max(kMinGridSide, static_cast<int>(std::ceil(std::sqrt(cells))));
  if (straight) side = std::max(side, static_cast<int>(longest));
  std::vector<std::pair<int, int>> sizes;
  for (; side <= kMaxGridSide; ++side) sizes.emplace_back(side, side);
  return sizes;
}

}  // namespace

std::optional<std::vector<std::string>> NormalizeWords(const std::vector<std::string>& words, bool isEnglish,
                                                       std::string& error) {
  static const std::map<std::string, std::string> kFinalForms = {
      {"ך", "כ"}, {"ם", "מ"}, {"ן", "נ"}, {"ף", "פ"}, {"ץ", "צ"}};
  const Level alphabets;
  const std::vector<std::string>& alphabet = isEnglish ? alphabets.enLetters : alphabets.hebLetters;
  std::vector<std::string> normalized;
  for (const std::string& word : words) {
    if (word.empty()) {
      error = "a word is empty";
      return std::nullopt;
    }
    std::string written;
    for (std::string letter : SplitLetters(isEnglish ? UpperCaseLetters(word) : word)) {
      if (const auto ordinary = kFinalForms.find(letter); !isEnglish && ordinary != kFinalForms.end()) {
        letter = ordinary->second;
      }
      if (std::find(alphabet.begin(), alphabet.end(), letter) == alphabet.end()) {
        error = "\"" + letter + "\" in \"" + word + "\" is not a letter of the " + (isEnglish ? "English" : "Hebrew") +
                " alphabet";
        return std::nullopt;
      }
      written += letter;
    }
    normalized.push_back(written);
  }
  return normalized;
}

std::optional<Level> MakeLevel(const MakeRequest& request, std::string& error) {
  if (request.words.empty()) {
    error = "no words";
    return std::nullopt;
  }
  const std::vector<std::string> laidWords = WordsLongestFirst(request.words);
  std::vector<Letters> letters;
  std::size_t totalLetters = 0;
  std::size_t longest = 0;
  for (const std::string& word : laidWords) {
    letters.push_back(SplitLetters(word));
    totalLetters += letters.back().size();
    longest = std::max(longest, letters.back().size());
  }
  const auto sizes = CandidateSizes(request, totalLetters, longest, error);
  if (!sizes) return std::nullopt;

  Level level;
  level.levelType = request.type;
  level.isEnglish = request.isEnglish;
  level.words = request.words;
  for (std::size_t s = 0; s < sizes->size(); ++s) {
    const auto [columns, rows] = (*sizes)[s];
    for (std::uint32_t attempt = 0; attempt < kAttemptsPerSize; ++attempt) {
      const std::uint32_t attemptSeed = request.seed + static_cast<std::uint32_t>(s) * 1000u + attempt;
      std::mt19937 random(attemptSeed);
      LettersMatrix grid(columns, rows);
      std::vector<Path> paths;
      if (request.type == LevelType::WordSearch) {
        LineLayout layout(grid, letters, random);
        if (!layout.Run()) continue;
        paths = layout.Paths();
      } else {
        SnakeLayout layout(grid, letters, random);
        if (!layout.Run()) continue;
        paths = layout.Paths();
      }
      level.lettersMatrix = std::move(grid);
      level.FillLetters(attemptSeed);
      if (LayoutHolds(level, laidWords, paths)) return level;
    }
  }
  error = request.size ? "could not lay the words out in a " + SizeText(*request.size) + " grid; try a larger --size"
                       : "could not lay the words out in any grid up to 10x10";
  return std::nullopt;
}

}  // namespace lex::editor
