/*
 * Turns a level and the board's placements of its words into a list of errors and warnings, and
 * changes neither. CheckLevel runs the whole chain: letters first, then places, pictures and signs
 * of poor play, each step appending to one list, so problems come out in that order. The
 * placements are passed in by the caller and must come from the same level, because words and
 * paths are matched by their text. Steps that count places or decoys stop early when the
 * placements are incomplete, as their numbers would mean nothing.
 */
#include "tools/level_editor/level_checks.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "puzzle/utf8_letters.h"
#include "tools/level_editor/edition_alphabet.h"

namespace lex::editor {

namespace {

// A word's answer is hard to spot among this many decoy letters when it is this short.
constexpr std::size_t kShortAnswerLetters = 3;
// The limit itself counts: a grid with exactly 20 decoys already gets the short words warned
// about.
constexpr std::size_t kManyDecoys = 20;

using Cells = std::set<std::pair<int, int>>;

LevelProblem Error(std::string text) { return {true, std::move(text)}; }
LevelProblem Warning(std::string text) { return {false, std::move(text)}; }

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

std::string Times(std::size_t count) { return count == 1 ? "once" : std::to_string(count) + " times"; }

// The set forgets the order of the path, so a path and its reverse compare equal. PlacesOfWords
// relies on this.
Cells CellsOf(const std::vector<GridPos>& path) {
  Cells cells;
  for (GridPos pos : path) cells.insert({pos.x, pos.y});
  return cells;
}

// The words in the order they are first listed, each once.
std::vector<std::string> DistinctWords(const std::vector<std::string>& words) {
  // A linear search instead of a set keeps the order of the list, so problems are reported in the
  // order the level names its words.
  std::vector<std::string> distinct;
  for (const std::string& word : words) {
    if (std::find(distinct.begin(), distinct.end(), word) == distinct.end()) distinct.push_back(word);
  }
  return distinct;
}

// Every letter of the words and the grid belongs to the other edition's alphabet (either case
// for English): one line says so instead of one for each letter.
bool IsOfTheOtherEdition(const Level& level) {
  // Without this flag a level with no letters at all would pass every test below and be reported
  // as belonging to the other edition.
  bool anyLetter = false;
  const auto ofTheOther = [&](const std::string& letter) {
    anyLetter = true;
    // An English level's letters are tried as Hebrew with final forms made ordinary, a Hebrew
    // level's as English in upper case. One letter that fails the test settles the answer as
    // false, and the ordinary letter checks take over.
    return IsEditionLetter(level.isEnglish ? WithoutFinalForms(letter) : UpperCaseLetters(letter), !level.isEnglish);
  };
  for (const std::string& word : level.words) {
    for (const std::string& letter : SplitLetters(word)) {
      if (!ofTheOther(letter)) return false;
    }
  }
  for (int x = 0; x < level.lettersMatrix.Columns(); ++x) {
    for (int y = 0; y < level.lettersMatrix.Rows(); ++y) {
      const std::string& cell = level.lettersMatrix(x, y);
      if (!cell.empty() && !ofTheOther(cell)) return false;
    }
  }
  return anyLetter;
}

void CheckWordLetters(const Level& level, std::vector<LevelProblem>& problems) {
  for (const std::string& word : DistinctWords(level.words)) {
    // The set lives for one word, so a bad letter that occurs twice in a word gives one error,
    // while the same letter in another word is reported again.
    std::set<std::string> reported;
    for (const std::string& letter : SplitLetters(word)) {
      const std::string problem = LetterProblem(letter, level.isEnglish);
      if (!problem.empty() && reported.insert(letter).second) problems.push_back(Error("word " + Quoted(word) + ": " + problem));
    }
  }
}

// One line per distinct bad text of the grid, naming its cells.
void CheckCellLetters(const Level& level, std::vector<LevelProblem>& problems) {
  std::map<std::string, std::string> cellsOf;
  std::vector<std::string> order;
  const LettersMatrix& grid = level.lettersMatrix;
  // Rows are the outer loop, so the cells in a message read line by line: (0,0), (1,0) and onwards
  // before the next row.
  for (int y = 0; y < grid.Rows(); ++y) {
    for (int x = 0; x < grid.Columns(); ++x) {
      const std::string& text = grid(x, y);
      if (!text.empty() && LetterProblem(text, level.isEnglish).empty()) continue;
      // This has to come before the next line, whose operator[] creates the entry; the other way
      // round the text would never get into `order` and its problem would be lost.
      if (cellsOf.count(text) == 0) order.push_back(text);
      cellsOf[text] += " " + ToString({x, y});
    }
  }
  for (const std::string& text : order) {
    if (text.empty()) {
      problems.push_back(Warning("empty cells" + cellsOf[text] + " (level fill gives them letters)"));
    } else {
      problems.push_back(Error("cells" + cellsOf[text] + ": " + LetterProblem(text, level.isEnglish)));
    }
  }
}

// The distinct places (sets of cells) where the board traces each word.
std::map<std::string, std::vector<Cells>> PlacesOfWords(const WordPlacements& placements) {
  std::map<std::string, std::vector<Cells>> places;
  for (const WordIndexes& entry : placements.wordsIndexes) {
    std::vector<Cells>& known = places[entry.word];
    const Cells cells = CellsOf(entry.path);
    // Two paths over the same cells, such as a line read forwards and backwards, are one place for
    // the player and count once.
    if (std::find(known.begin(), known.end(), cells) == known.end()) known.push_back(cells);
  }
  return places;
}

void CheckPlaces(const Level& level, const WordPlacements& placements, std::vector<LevelProblem>& problems) {
  // An incomplete search may have missed places, so its own problem is reported and no word is
  // judged by counts that could be too low.
  if (!placements.Complete()) {
    problems.push_back(Error(placements.problem));
    return;
  }
  const std::map<std::string, std::vector<Cells>> places = PlacesOfWords(placements);
  for (const std::string& word : DistinctWords(level.words)) {
    // The listed count is set against the distinct places found. A word listed twice with one
    // place is an error, one listed once with three places is a warning, and equal counts say
    // nothing.
    const std::size_t listed = static_cast<std::size_t>(std::count(level.words.begin(), level.words.end(), word));
    const auto found = places.find(word);
    const std::size_t placed = found == places.end() ? 0 : found->second.size();
    if (placed == 0) {
      problems.push_back(Error("word " + Quoted(word) + " is not found in the grid" +
                               (FinalFormHidesWord(level, word) ? kFinalFormHint : "")));
    } else if (placed < listed) {
      problems.push_back(Error("word " + Quoted(word) + " is listed " + Times(listed) + " but lies in " +
                               std::to_string(placed) + (placed == 1 ? " place" : " places") +
                               ": a player could never finish the level"));
    } else if (placed > listed) {
      // The number of words in this message is the size of the whole placement list, over the
      // paths of every word, not the places of this word alone.
      problems.push_back(Warning("word " + Quoted(word) + " lies in " + std::to_string(placed) + " places but is listed " +
                                 Times(listed) + ": the board counts every place, so the start dialog says " +
                                 std::to_string(placements.wordsIndexes.size()) + " words"));
    }
  }
}

// Looks at the first eight bytes only, the PNG signature. A file shorter than that makes the read
// fail, which turns `in` false, and so does a file that cannot be opened.
bool IsPngFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char signature[8] = {};
  in.read(signature, sizeof signature);
  return in && std::string(signature, sizeof signature) == std::string("\x89PNG\r\n\x1a\n", 8);
}

void CheckPictureFile(const PictureSource& picture, const std::filesystem::path& directory, const std::string& field,
                      std::vector<LevelProblem>& problems) {
  // Only pictures given as a file are looked up on disk; the other kinds have no path to test.
  if (picture.kind != PictureSource::Kind::File) return;
  const std::filesystem::path file = directory / picture.text;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) {
    problems.push_back(Error(field + ": picture file " + file.string() + " is not there"));
  } else if (!IsPngFile(file)) {
    problems.push_back(Error(field + ": " + file.string() + " is not a PNG picture"));
  }
}

void CheckPictures(const LevelSource& source, const std::filesystem::path& directory, std::vector<LevelProblem>& problems) {
  const Level& level = source.level;
  if (level.levelType == LevelType::WordSearch) {
    // The comparison is with the listed words, so a word listed twice needs two pictures. More
    // pictures than words are let through.
    if (source.wordsearchImages.size() < level.words.size()) {
      problems.push_back(Error(std::to_string(source.wordsearchImages.size()) + " pictures for " +
                               std::to_string(level.words.size()) +
                               " words: a word search shows one picture per word (\"wordsearchImages\")"));
    }
    for (std::size_t i = 0; i < source.wordsearchImages.size(); ++i) {
      // Entries are numbered from 1 in the messages: index 0 is reported as "entry 1".
      const std::string field = "wordsearchImages entry " + std::to_string(i + 1);
      if (source.wordsearchImages[i].kind == PictureSource::Kind::None) problems.push_back(Error(field + " is empty"));
      CheckPictureFile(source.wordsearchImages[i], directory, field, problems);
    }
  } else if (source.levelImage.kind == PictureSource::Kind::None) {
    // In a riddle or general knowledge level the picture carries the question, so its absence is
    // an error; for the remaining kinds it is a warning.
    const bool asks = level.levelType == LevelType::Riddle || level.levelType == LevelType::GeneralKnowledge;
    const std::string text = "no picture (\"levelImage\"): ";
    problems.push_back(asks ? Error(text + "the player never sees the question") : Warning(text + "the player gets no hint"));
  }
  // Runs for word searches as well: they may do without a level image, but one that names a file
  // must point to a real PNG.
  CheckPictureFile(source.levelImage, directory, "levelImage", problems);
  if (level.wordMeanings.empty() && !level.words.empty()) problems.push_back(Warning("no meanings of its words (\"wordMeanings\")"));
}

void CheckPlay(const Level& level, const WordPlacements& placements, std::vector<LevelProblem>& problems) {
  const std::vector<std::string> words = DistinctWords(level.words);
  // Word search reads lines both ways, so a word also lies inside one that holds its reverse.
  const bool readsBackwards = level.levelType == LevelType::WordSearch;
  // Each pair is tried in both orders, since either word may be the inner one. CAT and SCATTER
  // give one warning, with CAT as the inner word.
  for (const std::string& inner : words) {
    for (const std::string& outer : words) {
      if (inner == outer) continue;
      if (outer.find(inner) != std::string::npos) {
        problems.push_back(Warning("word " + Quoted(inner) + " lies inside " + Quoted(outer)));
      } else if (readsBackwards && outer.find(ReverseLetters(inner)) != std::string::npos) {
        problems.push_back(Warning("word " + Quoted(inner) + " lies inside " + Quoted(outer) + " read backwards"));
      }
    }
  }
  // A board that disables its unused cells has no decoys, and with incomplete placements the cells
  // of a missing answer would be counted as decoys.
  if (DisablesUnusedCells(level) || !placements.Complete()) return;
  Cells answerCells;
  for (const WordIndexes& entry : placements.wordsIndexes) {
    for (GridPos pos : entry.path) answerCells.insert({pos.x, pos.y});
  }
  const std::size_t cells = static_cast<std::size_t>(level.lettersMatrix.Columns() * level.lettersMatrix.Rows());
  // Both numbers are unsigned; taking the smaller one keeps the difference from wrapping below
  // zero. A 6x6 grid with 14 answer cells has 36 - 14 = 22 decoys, enough for the warning.
  const std::size_t decoys = cells - std::min(cells, answerCells.size());
  if (decoys < kManyDecoys) return;
  for (const std::string& word : words) {
    if (CountLetters(word) <= kShortAnswerLetters) {
      problems.push_back(Warning("word " + Quoted(word) + " has " + std::to_string(CountLetters(word)) +
                                 " letters and hides among " + std::to_string(decoys) + " decoys"));
    }
  }
}

}  // namespace

// Works on a copy of the level reduced to this one word, so the caller's level keeps its final
// forms and other words cannot affect the search.
bool FinalFormHidesWord(const Level& level, const std::string& word) {
  Level plain = level;
  plain.words = {WithoutFinalForms(word)};
  // Remembers whether any final form was replaced at all, in the word or in a cell. If none was,
  // final forms cannot be what hides the word.
  bool changed = plain.words.front() != word;
  for (int x = 0; x < plain.lettersMatrix.Columns(); ++x) {
    for (int y = 0; y < plain.lettersMatrix.Rows(); ++y) {
      std::string& cell = plain.lettersMatrix(x, y);
      const std::string ordinary = WithoutFinalForms(cell);
      changed = changed || ordinary != cell;
      cell = ordinary;
    }
  }
  // The order spares a full search of the board when nothing was replaced.
  return changed && !SetWordIndexes(plain).wordsIndexes.empty();
}

bool HasErrors(const std::vector<LevelProblem>& problems) {
  return std::any_of(problems.begin(), problems.end(), [](const LevelProblem& problem) { return problem.isError; });
}

std::vector<LevelProblem> CheckLetters(const Level& level) {
  std::vector<LevelProblem> problems;
  // An empty word list does not end the check, because the cells of the grid can still be wrong.
  if (level.words.empty()) problems.push_back(Error("has no words"));
  if (IsOfTheOtherEdition(level)) {
    problems.push_back(Error(level.isEnglish ? "the words and grid are Hebrew, but the level is English (\"isEnglish\": true)"
                                             : "the words and grid are English, but the level is Hebrew (an English level "
                                               "sets \"isEnglish\": true)"));
    return problems;
  }
  CheckWordLetters(level, problems);
  CheckCellLetters(level, problems);
  return problems;
}

// Gives the places check on its own, for `level make`, which has no pictures to check yet.
std::vector<LevelProblem> CheckPlacements(const Level& level, const WordPlacements& placements) {
  std::vector<LevelProblem> problems;
  CheckPlaces(level, placements, problems);
  return problems;
}

std::vector<LevelProblem> CheckLevel(const LevelSource& source, const WordPlacements& placements,
                                     const std::filesystem::path& levelDirectory) {
  std::vector<LevelProblem> problems = CheckLetters(source.level);
  CheckPlaces(source.level, placements, problems);
  CheckPictures(source, levelDirectory, problems);
  CheckPlay(source.level, placements, problems);
  return problems;
}

}  // namespace lex::editor
