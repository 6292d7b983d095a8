#pragma once
// The level record: one puzzle (its kind, grid of letters, answer words, pictures and flags), the
// word path search that finds where a word lies in the grid, and the editor operations that build
// and validate a grid. The game only reads levels; the operations that change a level are editor aids.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "puzzle/grid_pos.h"

namespace lex {

class EditorLog;
class PathSearchBudget;

enum class LevelType : std::int32_t {
  Proverb = 0,
  RelatedWords = 1,
  WordSearch = 2,
  WordBuilding = 3,
  Riddle = 4,
  GeneralKnowledge = 5,
};

// "Proverb", "RelatedWords", ...: the names double as the texts levels are written and compared with.
std::string_view LevelTypeName(LevelType type);
std::optional<LevelType> LevelTypeFromName(std::string_view name);
// Every kind, in value order.
const std::vector<LevelType>& AllLevelTypes();

// The grid: lettersMatrix(x, y) is column x, row y; each cell holds one letter, or "" when empty.
class LettersMatrix {
 public:
  LettersMatrix() = default;
  LettersMatrix(int columns, int rows) : columns(columns), rows(rows), cells(CellCount(columns, rows)) {}

  int Columns() const { return columns; }
  int Rows() const { return rows; }
  bool HasCells() const { return !cells.empty(); }
  bool Contains(GridPos pos) const { return pos.x >= 0 && pos.x < columns && pos.y >= 0 && pos.y < rows; }

  std::string& operator()(int x, int y) { return cells[Index(x, y)]; }
  const std::string& operator()(int x, int y) const { return cells[Index(x, y)]; }
  std::string& operator()(GridPos pos) { return (*this)(pos.x, pos.y); }
  const std::string& operator()(GridPos pos) const { return (*this)(pos.x, pos.y); }

  bool operator==(const LettersMatrix&) const = default;

 private:
  static std::size_t CellCount(int columns, int rows) {
    return columns > 0 && rows > 0 ? static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) : 0;
  }
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * columns + x; }

  int columns = 0;
  int rows = 0;
  std::vector<std::string> cells;
};

class Level {
 public:
  // The level's name in the catalogue and the bundle ("Level_12").
  std::string name;

  LevelType levelType = LevelType::Proverb;
  // Picture above the grid (every kind but WordSearch), by picture name.
  std::string levelImage;
  bool isEnglish = false;
  float levelDifficulity = 0;
  bool isGoldLevel = false;
  std::string readonly_words;
  std::string readonly_chars;
  std::vector<std::string> words;
  // Editor layout aid, kept as the JSON text it was written as; the game never reads it.
  std::string data;
  LettersMatrix lettersMatrix;
  std::vector<std::string> hebLetters = {"א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט", "י", "כ",
                                         "ל", "מ", "נ", "ס", "ע", "פ", "צ", "ק", "ר", "ש", "ת"};
  std::vector<std::string> enLetters = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  std::vector<std::string> tempHebLetters;
  std::vector<std::int32_t> lettersNumTemplate = {4, 16, 20, 24};
  bool imagePresaveAspect = true;
  bool wordsearchBlackImages = true;
  float timeLimit = 0;
  std::int32_t currInd = 0;
  std::string currWord;
  std::vector<std::string> foundWords;
  float imageMargin = 50;
  std::string customBoardColor;
  bool isDailyLevel = false;
  bool isVIP = false;
  // WordSearch: one picture per word, in the order of `words`, by picture name.
  std::vector<std::string> wordsearchImages;
  // A short meaning of each answer in the level's language, in the order of `words`, shown when a
  // player taps a revealed word; empty when the level carries none.
  std::vector<std::string> wordMeanings;
  // The text of `levelImage` when the editor drew it as a card (the bundle carries it beside the
  // picture): the board writes it out itself and fills its blanks as words are found. Empty for
  // other pictures.
  std::string cardText;

  // Editor operations.

  // Finds `word` in the matrix from every start cell, marks the cells of each full path "-1",
  // records the word in `foundWords` and returns the marked matrix.
  LettersMatrix ShowClue(LettersMatrix lettersMatrix, const std::string& word, EditorLog& log);
  // Validates the level and logs every problem; true when every word was found.
  bool CheckIfWordsOk(EditorLog& log);
  void MatrixChanged(EditorLog& log) { CheckIfWordsOk(log); }
  // Upper-cases every cell and every word.
  void UpdateAll();
  // A fresh empty square grid sized for the words, then UpdateWords.
  void Reset(EditorLog& log);
  // Refreshes the read-only displays and validates when the grid has cells.
  void UpdateWords(EditorLog& log);
  // Gives every empty cell a random letter of the level's alphabet; a seed makes it repeatable.
  void FillLetters(std::uint32_t seed);
  std::string GetRandomLetter(std::mt19937& random);
  int GetNumOfLetters() const;
  // The most nearly square factorisation of numOfCells, as (smaller, larger).
  static std::pair<int, int> GetRowsAndColumns(int numOfCells);

 private:
  // ShowClue's work on the matrix in place; answers the paths it found.
  std::vector<std::vector<GridPos>> ShowClueOnMatrix(LettersMatrix& matrix, const std::string& word, EditorLog& log,
                                                     PathSearchBudget& budget);
};

// The board's largest grid: levels are at most this many cells across and down.
inline constexpr int kMaxGridSide = 10;

// How much work the word path search may do before it gives up. One budget serves all the words
// of a level, so that opening any level stays quick: a grid a player can read by eye takes a few
// thousand steps, while a grid of few distinct letters may offer billions of ways to trace a long
// word. A search that runs out answers what it found so far and says so.
class PathSearchBudget {
 public:
  // A tenth of a second or so; the shipped levels take a few hundred steps.
  static constexpr std::int64_t kLevelSteps = 1'000'000;

  explicit PathSearchBudget(std::int64_t steps = kLevelSteps) : granted(steps), left(steps) {}

  // Takes one step; false once the budget is spent.
  bool TakeStep() { return --left >= 0; }
  bool Exhausted() const { return left < 0; }
  std::int64_t Granted() const { return granted; }
  std::int64_t Used() const { return granted - std::max<std::int64_t>(left, 0); }

 private:
  std::int64_t granted;
  std::int64_t left;
};

// The word path search. Tests the candidate cell (searchX, searchY) for letter `ind` of `word` and,
// when it fits, goes on to the next letter at the eight neighbours in the fixed order. `foundedInds`
// is shared by the whole search and holds the cells of the letters before `ind`; the answer is that
// list or nothing. A caller accepts a path only when the answer is present and as long as the word.
// (startX, startY) is the search's start cell.
const std::vector<GridPos>* CheckWordIndexesWS(LevelType gameType, const std::string& word,
                                               const LettersMatrix& lettersMatrix, int ind, int startX,
                                               int startY, int searchX, int searchY, int lfoundX,
                                               int lfoundY, std::vector<GridPos>& foundedInds);

// The path of `word` from `start` that the search keeps, or nothing.
std::optional<std::vector<GridPos>> FindWordPath(LevelType gameType, const std::string& word,
                                                 const LettersMatrix& lettersMatrix, GridPos start);

// The text of a cell taken by a word found before.
inline constexpr std::string_view kUsedCell = "-1";

// Every path of `word` the search keeps, from each cell holding its first letter, column by
// column. With `markCells` the cells of each path become kUsedCell at once, so that later starts
// and later words cannot use them. When `budget` runs out the paths found so far are answered.
std::vector<std::vector<GridPos>> FindWordPaths(LevelType gameType, const std::string& word, LettersMatrix& matrix,
                                                bool markCells, PathSearchBudget& budget);

// Why the board cannot lay out a grid, or "": a grid larger than the board's.
std::string GridSizeProblem(const LettersMatrix& matrix);
// The error of a search that ran out of steps on `word`.
std::string SearchGaveUpProblem(const std::string& word, const PathSearchBudget& budget);

// Longest words first; among words of equal length the later one comes first.
std::vector<std::string> WordsLongestFirst(const std::vector<std::string>& words);

}  // namespace lex
