#include "tools/level_editor/level_maker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "puzzle/utf8_letters.h"
#include "puzzle/word_placement.h"
#include "tools/level_editor/edition_alphabet.h"
#include "tools/level_editor/level_difficulty.h"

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
// earlier words. When `packed`, cells with few free neighbours go first, so that paths hug edges
// and each other and the free cells stay in one piece (needed to fill a grid); otherwise cells
// go in random order, which keeps words apart where the grid has room (needed when words share
// letters, so that the board does not trace one word into another).
class SnakeLayout {
 public:
  SnakeLayout(LettersMatrix& grid, const std::vector<Letters>& words, std::mt19937& random, bool packed)
      : grid(grid), words(words), random(random), packed(packed), paths(words.size()) {}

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
    if (packed) {
      std::stable_sort(cells.begin(), cells.end(),
                       [&](GridPos a, GridPos b) { return FreeNeighbours(a) < FreeNeighbours(b); });
    }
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
  bool packed;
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
    // A line that earlier words spell already is where the board finds the word anyway: laid
    // anywhere else, it would lie twice.
    std::stable_partition(lines.begin(), lines.end(),
                          [&](const auto& line) { return IsSpelledAlready(words[index], line.first, line.second); });
    for (const auto& [start, step] : lines) {
      if (--budget < 0) return false;
      if (!Fits(words[index], start, step) || TouchesAnEarlierCopy(index, start, step)) continue;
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

  // A word listed twice needs a line of its own that does not cross its other copy (validation
  // marks a copy's cells as it finds them, so a crossing copy would not be found there).
  bool TouchesAnEarlierCopy(std::size_t index, GridPos start, GridPos step) const {
    for (std::size_t i = 0; i < index; ++i) {
      if (words[i] != words[index]) continue;
      for (std::size_t k = 0; k < words[index].size(); ++k) {
        const GridPos cell{start.x + step.x * static_cast<int>(k), start.y + step.y * static_cast<int>(k)};
        if (std::find(paths[i].begin(), paths[i].end(), cell) != paths[i].end()) return true;
      }
    }
    return false;
  }

  bool IsSpelledAlready(const Letters& word, GridPos start, GridPos step) const {
    for (std::size_t i = 0; i < word.size(); ++i) {
      const GridPos cell{start.x + step.x * static_cast<int>(i), start.y + step.y * static_cast<int>(i)};
      if (!grid.Contains(cell) || grid(cell) != word[i]) return false;
    }
    return true;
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

// The cells the laid words take.
class AnswerCells {
 public:
  AnswerCells(const LettersMatrix& grid, const std::vector<Path>& paths)
      : columns(grid.Columns()), taken(static_cast<std::size_t>(grid.Columns() * grid.Rows()), false) {
    for (const Path& path : paths) {
      for (GridPos cell : path) taken[Index(cell)] = true;
    }
  }
  bool Contains(GridPos cell) const { return taken[Index(cell)]; }
  bool CoverEveryCell() const { return std::all_of(taken.begin(), taken.end(), [](bool cell) { return cell; }); }

 private:
  std::size_t Index(GridPos cell) const { return static_cast<std::size_t>(cell.y * columns + cell.x); }

  int columns;
  std::vector<bool> taken;
};

// Finds a copy of a word that the board could trace over at least one random letter: along a
// straight line for word search, along any path for the other kinds. A grid of few distinct
// letters has more paths than can be walked, so a search has a step budget: past it, GaveUp().
class FillCopyFinder {
 public:
  FillCopyFinder(const LettersMatrix& grid, const AnswerCells& answers, bool straight)
      : grid(grid), answers(answers), straight(straight) {}

  std::optional<Path> Find(const Letters& word) {
    stepsLeft = kStepBudget;
    if (answers.CoverEveryCell()) return std::nullopt;
    for (GridPos start : AllCells(grid)) {
      if (straight) {
        for (GridPos step : kSteps) {
          if (LineFinds(word, start, step)) return path;
        }
      } else if (SnakeFinds(word, 0, start)) {
        return path;
      }
    }
    return std::nullopt;
  }

  bool GaveUp() const { return stepsLeft < 0; }

 private:
  bool ThroughFill() const {
    return std::any_of(path.begin(), path.end(), [&](GridPos cell) { return !answers.Contains(cell); });
  }

  bool LineFinds(const Letters& word, GridPos start, GridPos step) {
    path.clear();
    for (std::size_t i = 0; i < word.size(); ++i) {
      const GridPos cell{start.x + step.x * static_cast<int>(i), start.y + step.y * static_cast<int>(i)};
      if (!grid.Contains(cell) || grid(cell) != word[i]) return false;
      path.push_back(cell);
    }
    return ThroughFill();
  }

  bool SnakeFinds(const Letters& word, std::size_t letter, GridPos cell) {
    if (--stepsLeft < 0) return false;
    if (!grid.Contains(cell) || grid(cell) != word[letter] || std::find(path.begin(), path.end(), cell) != path.end()) {
      return false;
    }
    path.push_back(cell);
    if (letter + 1 == word.size() && ThroughFill()) return true;
    if (letter + 1 < word.size()) {
      for (GridPos step : kSteps) {
        if (SnakeFinds(word, letter + 1, Add(cell, step))) return true;
      }
    }
    path.pop_back();
    return false;
  }

  const LettersMatrix& grid;
  const AnswerCells& answers;
  bool straight;
  Path path;
  long stepsLeft = kStepBudget;
};

// Redraws random letters that would spell another copy of a word, taking letters no word uses
// (so that the copy is gone for good). False when no such letter is left to take, or the grid
// has too many paths to be sure.
bool ClearFillCopies(Level& level, const std::vector<Letters>& words, const AnswerCells& answers, std::mt19937& random) {
  const std::vector<std::string>& alphabet = level.isEnglish ? level.enLetters : level.hebLetters;
  std::vector<std::string> spare;
  for (const std::string& letter : alphabet) {
    const bool used = std::any_of(words.begin(), words.end(), [&](const Letters& word) {
      return std::find(word.begin(), word.end(), letter) != word.end();
    });
    if (!used) spare.push_back(letter);
  }
  FillCopyFinder finder(level.lettersMatrix, answers, level.levelType == LevelType::WordSearch);
  for (const Letters& word : words) {
    while (const std::optional<Path> copy = finder.Find(word)) {
      if (spare.empty()) return false;
      for (GridPos cell : *copy) {
        if (!answers.Contains(cell)) level.lettersMatrix(cell) = spare[random() % spare.size()];
      }
    }
    if (finder.GaveUp()) return false;
  }
  return true;
}

// The board must find every word where it was laid.
bool LayoutHolds(const WordPlacements& placements, const std::vector<std::string>& laidWords,
                 const std::vector<Path>& laidPaths) {
  if (!placements.Complete()) return false;
  std::vector<bool> matched(laidPaths.size(), false);
  for (const WordIndexes& entry : placements.wordsIndexes) {
    for (std::size_t i = 0; i < laidPaths.size(); ++i) {
      if (laidWords[i] == entry.word && SameCells(laidPaths[i], entry.path)) matched[i] = true;
    }
  }
  return std::find(matched.begin(), matched.end(), false) == matched.end();
}

// No word lies in more places (sets of cells) than it is listed. Where the words themselves make
// that impossible (a word inside two others in a word search), a layout may still have to do.
bool LiesAsOftenAsListed(const Level& level, const WordPlacements& placements) {
  std::map<std::string, std::vector<Path>> places;
  for (const WordIndexes& entry : placements.wordsIndexes) {
    std::vector<Path>& known = places[entry.word];
    if (std::none_of(known.begin(), known.end(), [&](const Path& path) { return SameCells(path, entry.path); })) {
      known.push_back(entry.path);
    }
  }
  return std::all_of(places.begin(), places.end(), [&](const auto& word) {
    return word.second.size() == static_cast<std::size_t>(std::count(level.words.begin(), level.words.end(), word.first));
  });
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

// A snake path reads both ways, so the board places a word on the cells of its reverse as well
// (after its own, it goes on scanning) and the reverse loses its cells.
bool CheckNoReversedPair(const std::vector<std::string>& words, std::string& error) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string reversed = ReverseLetters(words[i]);
    if (reversed == words[i]) continue;
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      if (words[j] != reversed) continue;
      error = words[i] + " and " + words[j] + " read the same cells backwards: the board would place both on one " +
              "of them, so only a word search can hold the two";
      return false;
    }
  }
  return true;
}

struct Attempt {
  // The level, when the board finds every word where it was laid.
  std::optional<Level> level;
  bool liesAsOftenAsListed = false;
  // The words were laid out, but the board traced some of them elsewhere (or gave up).
  bool tracedElsewhere = false;
};

// One layout of the words in a grid of `size`, filled with random letters and checked.
Attempt TryLayout(const Level& blank, const std::vector<Letters>& letters, const std::vector<std::string>& laidWords,
                  std::pair<int, int> size, std::uint32_t seed, bool packed) {
  std::mt19937 random(seed);
  LettersMatrix grid(size.first, size.second);
  std::vector<Path> paths;
  if (blank.levelType == LevelType::WordSearch) {
    LineLayout layout(grid, letters, random);
    if (!layout.Run()) return {};
    paths = layout.Paths();
  } else {
    SnakeLayout layout(grid, letters, random, packed);
    if (!layout.Run()) return {};
    paths = layout.Paths();
  }
  const AnswerCells answers(grid, paths);
  Level level = blank;
  level.lettersMatrix = std::move(grid);
  level.FillLetters(seed);
  if (!ClearFillCopies(level, letters, answers, random)) return {};
  const WordPlacements placements = SetWordIndexes(level);
  Attempt made;
  made.tracedElsewhere = !LayoutHolds(placements, laidWords, paths);
  if (made.tracedElsewhere) return made;
  made.liesAsOftenAsListed = LiesAsOftenAsListed(level, placements);
  if (const std::optional<DifficultyEstimate> estimate = EstimateDifficulty(level, placements)) {
    level.levelDifficulity = estimate->score;
  }
  made.level = std::move(level);
  return made;
}

}  // namespace

std::optional<std::vector<std::string>> NormalizeWords(const std::vector<std::string>& words, bool isEnglish,
                                                       std::string& error) {
  std::vector<std::string> normalized;
  for (const std::string& word : words) {
    if (word.empty()) {
      error = "a word is empty";
      return std::nullopt;
    }
    std::string written;
    for (std::string letter : SplitLetters(isEnglish ? UpperCaseLetters(word) : word)) {
      if (!isEnglish) letter = OrdinaryForm(letter).value_or(letter);
      if (!IsEditionLetter(letter, isEnglish)) {
        error = ShownLetter(letter) + " in \"" + word + "\" is not a letter of the " + (isEnglish ? "English" : "Hebrew") +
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
  if (request.type != LevelType::WordSearch && !CheckNoReversedPair(laidWords, error)) return std::nullopt;
  const auto sizes = CandidateSizes(request, totalLetters, longest, error);
  if (!sizes) return std::nullopt;

  Level blank;
  blank.levelType = request.type;
  blank.isEnglish = request.isEnglish;
  blank.words = request.words;
  std::optional<Level> fallback;
  bool tracedElsewhere = false;
  for (std::size_t s = 0; s < sizes->size(); ++s) {
    for (std::uint32_t attempt = 0; attempt < kAttemptsPerSize; ++attempt) {
      const std::uint32_t attemptSeed = request.seed + static_cast<std::uint32_t>(s) * 1000u + attempt;
      Attempt made = TryLayout(blank, letters, laidWords, (*sizes)[s], attemptSeed, attempt % 2 == 0);
      tracedElsewhere = tracedElsewhere || made.tracedElsewhere;
      if (made.level && made.liesAsOftenAsListed) return made.level;
      if (!fallback) fallback = std::move(made.level);
    }
  }
  if (fallback) return fallback;
  const bool largest = request.size && request.size->first == kMaxGridSide && request.size->second == kMaxGridSide;
  error = request.size ? "could not lay the words out in a " + SizeText(*request.size) + " grid" +
                             (largest ? "" : "; try a larger --size")
                       : "could not lay the words out in any grid up to 10x10";
  if (tracedElsewhere) error += " (the board traced words elsewhere than they were laid: words of few distinct letters have too many paths)";
  return std::nullopt;
}

}  // namespace lex::editor
