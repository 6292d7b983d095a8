#pragma once
// Makes a level from a word list: lays the words into a grid the way the level's kind traces them
// (snake paths, or straight lines for word search), fills the other cells with random letters,
// redraws any random letter that would spell another copy of a word, and keeps the first layout
// in which the board's word placement finds every word where it was laid.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/level.h"

namespace lex::editor {

inline constexpr int kMinGridSide = 3;
inline constexpr int kMaxGridSide = 10;

struct MakeRequest {
  LevelType type = LevelType::RelatedWords;
  // Words in the edition's alphabet, one letter per character.
  std::vector<std::string> words;
  bool isEnglish = false;
  // Columns and rows; without it the smallest grid that works, from the square the words need.
  std::optional<std::pair<int, int>> size;
  std::uint32_t seed = 0;
};

// The level; nothing, with `error`, when the words cannot fit or no layout was found.
std::optional<Level> MakeLevel(const MakeRequest& request, std::string& error);

// The words written in the edition's alphabet: English upper-cased, Hebrew final letters in their
// ordinary form. Nothing, with `error`, for a letter outside the alphabet.
std::optional<std::vector<std::string>> NormalizeWords(const std::vector<std::string>& words, bool isEnglish,
                                                       std::string& error);

}  // namespace lex::editor
