#pragma once
// The levels file: an ordered list of level identifiers kept as JSON,
// {"levelsList": ["Level_1", "Level_2", ...]}. LevelEditor keeps the working list and writes the
// file after every change. A level folder's "levels.json" is such a file and gives its map order.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lex {
class EditorLog;
}

namespace lex::editor {

struct LevelsObject {
  std::vector<std::string> levelsList;
};

// The file's list; nothing, with `error`, when it cannot be read or is not a levels file.
std::optional<LevelsObject> ReadLevelsFile(const std::filesystem::path& file, std::string& error);

class LevelEditor {
 public:
  // Works on `levelsFile`, starting from `levelsStringList`.
  LevelEditor(std::filesystem::path levelsFile, std::vector<std::string> levelsStringList, EditorLog& log);

  LevelsObject levelsObject;
  std::vector<std::string> levelsStringList;
  std::string levelsJson;

  // Each answers false when it changed nothing (the reason is logged) or the file was not written.
  bool AppendNewLevel(const std::string& newLevel);
  bool RemoveLevelFromJsonFile(const std::string& levelID);
  bool ReplaceBetweenTwoLevels(const std::string& levelOne, const std::string& levelTwo);
  bool DoesLevelExists(const std::string& levelID) const;
  int GetLevelIndexById(const std::string& levelID) const;
  // The identifier at `index`, or "" past the end.
  std::string GetLevelIdByIndex(int index) const;
  bool ModifyLevelsJsonFile();

 private:
  // Replaces the levels file with `levelString`.
  bool JsonLevelsFileOperations(const std::string& levelString);

  std::filesystem::path levelsFile;
  EditorLog& log;
};

}  // namespace lex::editor
