#pragma once
// What a level must be before it ships, checked alike by validate, solve, pack and check: its
// words and cells in its edition's alphabet, every word where a player can trace it as often as it
// is listed, the pictures a player needs, and the signs of a level that plays badly. Errors are
// what a player could never get past; warnings are what plays badly or reads oddly.
#include <filesystem>
#include <string>
#include <vector>

#include "puzzle/level_source.h"
#include "puzzle/word_placement.h"

namespace lex::editor {

struct LevelProblem {
  bool isError = true;
  std::string text;

  bool operator==(const LevelProblem&) const = default;
};

bool HasErrors(const std::vector<LevelProblem>& problems);

// True when the word would be found with final forms written as ordinary letters, in the word
// and in the grid: then a final form is why it is not. kFinalFormHint says so after the word.
bool FinalFormHidesWord(const Level& level, const std::string& word);
inline constexpr const char* kFinalFormHint = " (a final form is why: with ordinary letters it is there)";

// The words and cells against the level's alphabet (`isEnglish`), and a level without words.
std::vector<LevelProblem> CheckLetters(const Level& level);

// The board's `placements` of the level's words: each found, in as many places as it is listed
// (fewer is an error, more a warning).
std::vector<LevelProblem> CheckPlacements(const Level& level, const WordPlacements& placements);

// Every check: the letters, the board's `placements` of the level's words, its pictures (files
// relative to `levelDirectory`) and the signs of a level that plays badly.
std::vector<LevelProblem> CheckLevel(const LevelSource& source, const WordPlacements& placements,
                                     const std::filesystem::path& levelDirectory);

}  // namespace lex::editor
