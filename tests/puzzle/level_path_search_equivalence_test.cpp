// The word path search takes shortcuts (letter counts, a table of reachable tails, dead-end
// checks), and the placements of every shipped level and hidden test level depend on its exact
// answers. These tests hold it to the plain recursive search, written out here step by step, on
// many random grids and on every shipped level.
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "puzzle/level.h"
#include "puzzle/level_source.h"
#include "puzzle/utf8_letters.h"
#include "puzzle/word_placement.h"
#include "puzzle/word_search_lines.h"

namespace lex {
namespace {

// The search as the level model describes it, without shortcuts.
const std::vector<GridPos>* PlainSearch(LevelType gameType, const std::vector<std::string>& letters,
                                        const LettersMatrix& matrix, std::size_t ind, GridPos search,
                                        GridPos lastFound, std::vector<GridPos>& found) {
  // The order decides which of several paths is found, so it must agree with the order
  // FindWordPath tries; another order would give other, equally valid paths.
  constexpr GridPos kSteps[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {1, -1}, {-1, 1}};
  if (!matrix.Contains(search)) return nullptr;
  // The first call passes the start cell as both positions, so it passes this check; later calls
  // are one step apart.
  if (std::abs(search.x - lastFound.x) > 1 || std::abs(search.y - lastFound.y) > 1) return nullptr;
  const bool isWordSearch = gameType == LevelType::WordSearch;
  // The new cell must lie on a line with the first one, and the cells so far must share one kind
  // of line. This also stops a word-search path that turns back on itself, one call after the
  // repeated cell was added.
  if (isWordSearch && !found.empty() &&
      (!WordSearchLines::IsValidMoveWordSearch(found.front(), search) || !WordSearchLines::CheckPosAreSameType(found))) {
    return nullptr;
  }
  // The end of the word is noticed one call late, on a neighbour that lies inside the grid. This
  // must come before the check for used cells: for AB in a grid of two cells, the only neighbour
  // of B is the used A. A one-letter word in a 1 x 1 grid has no such neighbour and is not found.
  if (ind == letters.size()) return &found;
  if (!isWordSearch && std::find(found.begin(), found.end(), search) != found.end()) return nullptr;
  if (matrix(search) != letters[ind]) return nullptr;
  found.push_back(search);
  const std::vector<GridPos>* result = nullptr;
  for (GridPos step : kSteps) {
    result = PlainSearch(gameType, letters, matrix, ind + 1, {search.x + step.x, search.y + step.y}, search, found);
    // Returns without the pop below, so the shared list still holds the full path.
    if (result != nullptr && result->size() >= letters.size()) return result;
  }
  // Takes the cell back after all eight steps failed, which frees it for other paths.
  found.pop_back();
  return result;
}

std::optional<std::vector<GridPos>> PlainPath(LevelType type, const std::string& word, const LettersMatrix& grid,
                                              GridPos start) {
  std::vector<GridPos> found;
  const std::vector<std::string> letters = SplitLetters(word);
  const std::vector<GridPos>* path = PlainSearch(type, letters, grid, 0, start, start, found);
  // An empty word ends the search at once with an empty list; it counts as not found.
  if (path == nullptr || path->size() != letters.size() || path->empty()) return std::nullopt;
  // The result points into the local list, so the path is copied out.
  return *path;
}

// The board's placements, worked out with the plain search.
std::vector<WordIndexes> PlainPlacements(const Level& level) {
  std::vector<WordIndexes> placements;
  LettersMatrix working = level.lettersMatrix;
  // Longer words claim their cells before shorter ones can take them.
  for (const std::string& word : WordsLongestFirst(level.words)) {
    const std::string first = SplitLetters(word).front();
    for (int x = 0; x < working.Columns(); ++x) {
      for (int y = 0; y < working.Rows(); ++y) {
        // Reads the working copy, so a cell used up by an earlier find no longer counts as a
        // start.
        if (working(x, y) != first) continue;
        const auto path = PlainPath(level.levelType, word, working, {x, y});
        if (!path) continue;
        if (level.levelType != LevelType::WordSearch) {
          // Outside word search a cell serves one find only, so it is marked before the scan goes
          // on.
          for (GridPos cell : *path) working(cell) = kUsedCell;
        }
        // The scan does not stop at the first find: AB in the row AB.AB gives two placements,
        // ordered column by column.
        placements.push_back({word, *path});
      }
    }
  }
  return placements;
}

// A grid of a few letters, so that words have many ways through it, and words that are partly
// walks through the grid (found, or found up to a point) and partly random.
class RandomLevels {
 public:
  // The standard fixes the output of mt19937 for a seed, so a case number in a failure message
  // leads back to the same level on each run.
  explicit RandomLevels(std::uint32_t seed) : random(seed) {}

  Level Next() {
    Level level;
    level.levelType = AllLevelTypes()[Draw(AllLevelTypes().size())];
    const int columns = 1 + static_cast<int>(Draw(6));
    const int rows = 1 + static_cast<int>(Draw(6));
    // One to three different letters; with so few, a word has many competing paths and dead ends.
    const std::size_t alphabet = 1 + Draw(3);
    level.lettersMatrix = LettersMatrix(columns, rows);
    for (int x = 0; x < columns; ++x) {
      // About one cell in twelve stays empty.
      for (int y = 0; y < rows; ++y) level.lettersMatrix(x, y) = Draw(12) == 0 ? "" : Letter(alphabet);
    }
    for (std::size_t w = 1 + Draw(4); w > 0; --w) level.words.push_back(Word(level.lettersMatrix, alphabet));
    return level;
  }

 private:
  // A plain remainder instead of a standard distribution, whose results may differ between
  // libraries. The slight bias does no harm here; count must not be 0.
  std::size_t Draw(std::size_t count) { return static_cast<std::size_t>(random() % count); }
  std::string Letter(std::size_t alphabet) { return std::string(1, static_cast<char>('A' + Draw(alphabet))); }

  std::string Word(const LettersMatrix& grid, std::size_t alphabet) {
    const std::size_t length = 1 + Draw(12);
    // From 0 to length inclusive: 0 gives a random word, length one that follows the walk
    // throughout.
    const std::size_t walked = Draw(length + 1);
    std::string word;
    GridPos at{static_cast<int>(Draw(static_cast<std::size_t>(grid.Columns()))),
               static_cast<int>(Draw(static_cast<std::size_t>(grid.Rows())))};
    for (std::size_t i = 0; i < length; ++i) {
      const std::string& cell = grid(at);
      word += i < walked && !cell.empty() ? cell : Letter(alphabet);
      // A step may be (0, 0) or lead back, so even a fully walked word can need a cell twice and
      // have no valid path. The braces fix the order of the two draws.
      const GridPos next{at.x + static_cast<int>(Draw(3)) - 1, at.y + static_cast<int>(Draw(3)) - 1};
      if (grid.Contains(next)) at = next;
    }
    return word;
  }

  std::mt19937 random;
};

TEST(WordPathSearchEquivalence, EveryStartCellOfRandomGridsGivesThePlainSearchsPath) {
  RandomLevels levels(20240611);
  int found = 0;
  for (int i = 0; i < 4000; ++i) {
    const Level level = levels.Next();
    for (const std::string& word : level.words) {
      for (int x = 0; x < level.lettersMatrix.Columns(); ++x) {
        for (int y = 0; y < level.lettersMatrix.Rows(); ++y) {
          const auto expected = PlainPath(level.levelType, word, level.lettersMatrix, {x, y});
          ASSERT_EQ(FindWordPath(level.levelType, word, level.lettersMatrix, {x, y}), expected)
              << LevelTypeName(level.levelType) << " " << word << " from " << ToString({x, y}) << " case " << i;
          found += expected.has_value();
        }
      }
    }
  }
  // The cases must exercise both answers.
  EXPECT_GT(found, 2000);
}

TEST(WordPathSearchEquivalence, RandomLevelsGetThePlainSearchsPlacements) {
  RandomLevels levels(7);
  for (int i = 0; i < 4000; ++i) {
    const Level level = levels.Next();
    const WordPlacements placements = SetWordIndexes(level);
    // Checked first, so that incomplete placements are reported with their problem and not as a
    // plain mismatch.
    ASSERT_TRUE(placements.Complete()) << placements.problem;
    ASSERT_EQ(placements.wordsIndexes, PlainPlacements(level)) << "case " << i;
  }
}

TEST(WordPathSearchEquivalence, EveryShippedLevelGetsThePlainSearchsPlacements) {
  int levels = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(LEXICARTA_CONTENT_DIR) / "levels")) {
    // Skips levels.json in any folder; each other JSON file must be readable as a level.
    if (entry.path().extension() != ".json" || entry.path().filename() == "levels.json") continue;
    std::string error;
    const std::optional<LevelSource> source = ReadLevelSource(entry.path(), error);
    ASSERT_TRUE(source) << error;
    // Expected, not asserted, so one run names all files that differ, while an unreadable file
    // ends the test.
    EXPECT_EQ(SetWordIndexes(source->level).wordsIndexes, PlainPlacements(source->level)) << entry.path().string();
    ++levels;
  }
  // Keeps the test from passing on a folder that holds no levels.
  EXPECT_GT(levels, 0);
}

TEST(WordPathSearchBudget, ASearchOutOfStepsAnswersWhatItFoundAndSaysSo) {
  LettersMatrix grid(4, 4);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) grid(x, y) = "A";
  }
  // Eight letters need at least eight cells, so five steps cannot complete even one path.
  PathSearchBudget tight(5);
  LettersMatrix working = grid;
  EXPECT_TRUE(FindWordPaths(LevelType::Riddle, "AAAAAAAA", working, true, tight).empty());
  EXPECT_TRUE(tight.Exhausted());
  EXPECT_EQ(tight.Used(), 5);

  PathSearchBudget enough;
  working = grid;
  // Each path uses up 8 of the 16 cells, so two fit. The grid is copied afresh first because the
  // search works on the matrix it is given.
  EXPECT_EQ(FindWordPaths(LevelType::Riddle, "AAAAAAAA", working, true, enough).size(), 2u);
  EXPECT_FALSE(enough.Exhausted());
}

}  // namespace
}  // namespace lex
