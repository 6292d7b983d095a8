#pragma once
// A folder of level sources: every "*.json" file in it is a level, and its "levels.json" levels
// file lists the level names in map order. Without "levels.json" the order is by name, with
// numbers compared by value (Level_2 before Level_10).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/level_source.h"

namespace lex::editor {

inline constexpr const char* kOrderFileName = "levels.json";

struct FolderLevel {
  std::filesystem::path file;
  LevelSource source;
};

struct LevelFolder {
  std::filesystem::path directory;
  // In map order.
  std::vector<FolderLevel> levels;
  // Level files that the order file does not list; they are left out.
  std::vector<std::string> warnings;
  // What could not be read, one message each: the folder itself, a file that is not a level, two
  // levels of one name (the second is left out), an order file that names a level not there.
  std::vector<std::string> errors;
};

// Reads every level that can be read and notes the rest in `errors`.
LevelFolder ScanLevelFolder(const std::filesystem::path& directory);

// Nothing, with `error`, when the folder or one of its files cannot be read, two levels share a
// name, or the order file names a level that is not there.
std::optional<LevelFolder> LoadLevelFolder(const std::filesystem::path& directory, std::string& error);

// Names in order with runs of digits compared by their value.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace lex::editor
