/*
 * Checks that a level's words can be traced in its letter grid, and helps to build such grids by
 * sizing them and filling empty cells. CheckIfWordsOk is the centre: it searches word by word on a
 * working copy under one step budget, writes its findings to the log and returns whether each word
 * has enough places. Reset and UpdateWords end in that check, so the log reflects the current
 * words. currWord and foundWords carry state from the check into ShowClueOnMatrix.
 */
#include "puzzle/level.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "puzzle/editor_log.h"
#include "puzzle/utf8_letters.h"
#include "puzzle/word_search_lines.h"

namespace lex {

namespace {

// Both name lookups and AllLevelTypes read this table, so a type missing here has no name and is
// not listed. AllLevelTypes keeps this order.
constexpr std::pair<std::string_view, LevelType> kLevelTypeNames[] = {
    {"Proverb", LevelType::Proverb},         {"RelatedWords", LevelType::RelatedWords},
    {"WordSearch", LevelType::WordSearch},   {"WordBuilding", LevelType::WordBuilding},
    {"Riddle", LevelType::Riddle},           {"GeneralKnowledge", LevelType::GeneralKnowledge},
};

// Log form of a word: Hebrew is reversed so that it reads right in a left-to-right log.
std::string EditorText(const std::string& word) {
  return HasHebrewLetters(word) ? ReverseLetters(word) : word;
}

std::string MatrixText(const LettersMatrix& matrix) {
  std::string text;
  for (int y = 0; y < matrix.Rows(); ++y) {
    if (y > 0) text += "\n";
    for (int x = 0; x < matrix.Columns(); ++x) {
      if (x > 0) text += " ";
      text += matrix(x, y).empty() ? "." : matrix(x, y);
    }
  }
  return text;
}

std::string PathText(const std::string& word, const std::vector<GridPos>& path) {
  std::string text = word + ":";
  for (GridPos pos : path) text += " " + ToString(pos);
  return text;
}

// An index drawn uniformly from 0..count-1, the same on every platform for the same generator.
std::size_t UniformIndex(std::mt19937& random, std::size_t count) {
  const std::uint64_t range = std::uint64_t{std::mt19937::max()} + 1;
  // Values at or above the largest multiple of count are drawn again, as they would favour the low
  // indices. For count 10 the range 4294967296 leaves 6 over, so the top 6 values are refused.
  // count must not be zero.
  const std::uint64_t limit = range - range % count;
  std::uint64_t value = 0;
  do {
    value = random();
  } while (value >= limit);
  return static_cast<std::size_t>(value % count);
}

}  // namespace

std::string_view LevelTypeName(LevelType type) {
  for (const auto& [name, value] : kLevelTypeNames) {
    if (value == type) return name;
  }
  return {};
}

std::optional<LevelType> LevelTypeFromName(std::string_view name) {
  for (const auto& [text, value] : kLevelTypeNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}

const std::vector<LevelType>& AllLevelTypes() {
  static const std::vector<LevelType> types = [] {
    std::vector<LevelType> all;
    for (const auto& entry : kLevelTypeNames) all.push_back(entry.second);
    return all;
  }();
  return types;
}

// Reversing after a stable ascending sort also reverses words of equal length: "ab", "cd", "efg"
// becomes "efg", "cd", "ab".
std::vector<std::string> WordsLongestFirst(const std::vector<std::string>& words) {
  std::vector<std::string> ordered = words;
  std::stable_sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
    return CountLetters(a) < CountLetters(b);
  });
  std::reverse(ordered.begin(), ordered.end());
  return ordered;
}

std::string GridSizeProblem(const LettersMatrix& matrix) {
  if (matrix.Columns() <= kMaxGridSide && matrix.Rows() <= kMaxGridSide) return {};
  return "the grid is " + std::to_string(matrix.Columns()) + "x" + std::to_string(matrix.Rows()) +
         ", larger than the board's " + std::to_string(kMaxGridSide) + "x" + std::to_string(kMaxGridSide);
}

std::string SearchGaveUpProblem(const std::string& word, const PathSearchBudget& budget) {
  return "the search for " + EditorText(word) + " gave up after " + std::to_string(budget.Granted()) +
         " steps: the grid offers too many ways to trace it (use more varied letters or shorter words)";
}

// Works on its own copy of the matrix and returns it, so the caller's grid is unchanged. Each call
// gets a fresh search budget.
LettersMatrix Level::ShowClue(LettersMatrix matrix, const std::string& word, EditorLog& log) {
  PathSearchBudget budget;
  ShowClueOnMatrix(matrix, word, log, budget);
  return matrix;
}

std::vector<std::vector<GridPos>> Level::ShowClueOnMatrix(LettersMatrix& matrix, const std::string& word,
                                                          EditorLog& log, PathSearchBudget& budget) {
  log.Log(MatrixText(matrix));
  std::vector<std::vector<GridPos>> paths = FindWordPaths(levelType, word, matrix, true, budget);
  for (const std::vector<GridPos>& path : paths) {
    log.Log(PathText(word, path));
    // One entry is added per path. It is currWord, which CheckIfWordsOk sets to the searched word
    // before each call.
    foundWords.push_back(currWord);
  }
  return paths;
}

bool Level::CheckIfWordsOk(EditorLog& log) {
  log.Clear();
  foundWords.clear();
  if (const std::string tooLarge = GridSizeProblem(lettersMatrix); !tooLarge.empty()) {
    log.LogError("!ERROR - " + tooLarge);
    return false;
  }

  // Distinct paths found per word: a word listed twice needs two places in the grid.
  std::map<std::string, std::vector<std::vector<GridPos>>> pathsOfWord;
  LettersMatrix working = lettersMatrix;
  // One budget serves all the words, which bounds the whole check and not just each search. When
  // it runs out, the remaining words are skipped and the result is false.
  PathSearchBudget budget;
  std::string gaveUpOn;
  for (const std::string& word : WordsLongestFirst(words)) {
    currInd = 0;
    currWord = word;
    auto& known = pathsOfWord[word];
    for (std::vector<GridPos>& path : ShowClueOnMatrix(working, word, log, budget)) {
      // Word search restores the grid after each word, so a word listed twice finds the same paths
      // again. Dropping repeats stops one place from counting for both.
      if (std::find(known.begin(), known.end(), path) == known.end()) known.push_back(std::move(path));
    }
    if (budget.Exhausted()) {
      gaveUpOn = word;
      break;
    }
    // Word-search words may cross one another; in every other kind a cell serves one word only.
    if (levelType == LevelType::WordSearch) working = lettersMatrix;
  }

  // Containment is only reported in the log; it does not change the result.
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = 0; j < words.size(); ++j) {
      // A word listed twice is not "contained" in its twin.
      if (words[i] == words[j] || words[i].empty() || words[j].find(words[i]) == std::string::npos) continue;
      log.LogError("The word: " + EditorText(words[i]) + " is contained in: " + EditorText(words[j]));
    }
  }

  if (!gaveUpOn.empty()) {
    log.LogError("!ERROR - " + SearchGaveUpProblem(gaveUpOn, budget));
    return false;
  }
  // A word listed twice with one distinct path fails, since 1 < 2. An empty word list passes.
  const bool completed = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    const auto listed = std::count(words.begin(), words.end(), word);
    return static_cast<std::ptrdiff_t>(pathsOfWord[word].size()) >= listed;
  });
  if (!completed) {
    std::string message = "!ERROR - Level is NOT completed! \n These are the only founded words:";
    for (const std::string& found : foundWords) message += " \n " + EditorText(found);
    log.LogError(message);
  }
  return completed;
}

void Level::UpdateAll() {
  for (int x = 0; x < lettersMatrix.Columns(); ++x) {
    for (int y = 0; y < lettersMatrix.Rows(); ++y) {
      lettersMatrix(x, y) = UpperCaseLetters(lettersMatrix(x, y));
    }
  }
  for (std::string& word : words) word = UpperCaseLetters(word);
}

// Replaces the grid with an empty square, the smallest that holds all the letters: 10 letters need
// side 4, because 3 * 3 is only 9. The rows and columns worked out before that are only logged.
void Level::Reset(EditorLog& log) {
  const int letters = GetNumOfLetters();
  readonly_chars = std::to_string(letters);
  const auto [rows, columns] = GetRowsAndColumns(letters + letters % 2);
  log.Log("rows and columns: " + std::to_string(rows) + ", " + std::to_string(columns));
  int side = 0;
  while (side * side < letters) ++side;
  lettersMatrix = LettersMatrix(side, side);
  UpdateWords(log);
}

void Level::UpdateWords(EditorLog& log) {
  readonly_words.clear();
  for (std::size_t k = 0; k < words.size(); ++k) {
    readonly_words += " | " + std::to_string(k + 1) + ". " + EditorText(words[k]);
  }
  readonly_chars = std::to_string(GetNumOfLetters());
  // The result is dropped because the log carries it. A grid without cells is not checked.
  if (lettersMatrix.HasCells()) CheckIfWordsOk(log);
}

// Only empty cells are filled. The pool starts full and the cells are visited in a fixed order, so
// the same seed, grid and alphabet give the same letters.
void Level::FillLetters(std::uint32_t seed) {
  std::mt19937 random(seed);
  tempHebLetters = isEnglish ? enLetters : hebLetters;
  for (int x = 0; x < lettersMatrix.Columns(); ++x) {
    for (int y = 0; y < lettersMatrix.Rows(); ++y) {
      if (lettersMatrix(x, y).empty()) lettersMatrix(x, y) = GetRandomLetter(random);
    }
  }
}

// Letters are drawn without putting them back, so each entry of the alphabet is used once before
// the pool is refilled. An empty alphabet gives an empty string.
std::string Level::GetRandomLetter(std::mt19937& random) {
  if (tempHebLetters.empty()) tempHebLetters = isEnglish ? enLetters : hebLetters;
  if (tempHebLetters.empty()) return {};
  const std::size_t index = UniformIndex(random, tempHebLetters.size());
  std::string letter = std::move(tempHebLetters[index]);
  tempHebLetters.erase(tempHebLetters.begin() + static_cast<std::ptrdiff_t>(index));
  return letter;
}

int Level::GetNumOfLetters() const {
  std::size_t total = 0;
  for (const std::string& word : words) total += CountLetters(word);
  return static_cast<int>(total);
}

// Later divisors overwrite earlier ones, so the pair nearest a square wins: 12 gives {2, 6}, then
// {3, 4}. An odd prime such as 7 would keep {2, 3}, which holds only 6; Reset avoids this by
// rounding odd counts up.
std::pair<int, int> Level::GetRowsAndColumns(int numOfCells) {
  std::pair<int, int> answer{2, numOfCells / 2};
  for (int b = 2; b <= numOfCells / b; ++b) {
    if (numOfCells % b == 0) answer = {b, numOfCells / b};
  }
  return answer;
}

}  // namespace lex
