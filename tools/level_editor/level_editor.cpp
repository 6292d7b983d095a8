/*
 * Reads and rewrites a JSON list of level identifiers. ReadLevelsFile checks the text and returns
 * its list, the kind of list a LevelEditor starts from. An edit changes levelsStringList in memory
 * first; ModifyLevelsJsonFile then renders the whole list as text and JsonLevelsFileOperations
 * writes it out. A failed write does not undo the edit, so the list can run ahead of the file
 * until a later write succeeds.
 */
#include "tools/level_editor/level_editor.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "puzzle/editor_log.h"
#include "puzzle/text_file.h"

namespace lex::editor {

std::optional<LevelsObject> ReadLevelsFile(const std::filesystem::path& file, std::string& error) {
  std::optional<std::string> text = ReadTextFile(file, error);
  if (!text) return std::nullopt;
  const nlohmann::json root = nlohmann::json::parse(*text, nullptr, false);
  // Each test guards the next: a lookup on a const object needs the key to be present, and the
  // conversion to strings below would throw on an entry of another type. Text that does not parse
  // arrives as a discarded value, since exceptions are off.
  const bool isLevelsFile = !root.is_discarded() && root.is_object() && root.contains("levelsList") &&
                            root["levelsList"].is_array() &&
                            std::all_of(root["levelsList"].begin(), root["levelsList"].end(),
                                        [](const nlohmann::json& id) { return id.is_string(); });
  if (!isLevelsFile) {
    error = file.string() + ": not a levels file (an object whose \"levelsList\" is a list of texts)";
    return std::nullopt;
  }
  return LevelsObject{root["levelsList"].get<std::vector<std::string>>()};
}

// Keeps a reference to `log`, which must outlive the editor.
LevelEditor::LevelEditor(std::filesystem::path levelsFile, std::vector<std::string> levelsStringList, EditorLog& log)
    : levelsStringList(std::move(levelsStringList)), levelsFile(std::move(levelsFile)), log(log) {}

bool LevelEditor::AppendNewLevel(const std::string& newLevel) {
  if (DoesLevelExists(newLevel)) {
    log.LogError("Level_ID already exists!");
    return false;
  }
  levelsStringList.push_back(newLevel);
  return ModifyLevelsJsonFile();
}

bool LevelEditor::RemoveLevelFromJsonFile(const std::string& levelID) {
  // Drops every entry equal to `levelID`, so duplicates go together.
  const auto removed = std::erase(levelsStringList, levelID);
  if (removed == 0) log.LogError("Exception was thrown, LevelID is probably not in the list");
  // The file is written in every case.
  return ModifyLevelsJsonFile() && removed > 0;
}

bool LevelEditor::ReplaceBetweenTwoLevels(const std::string& levelOne, const std::string& levelTwo) {
  // Both positions are looked up before either is overwritten, since a lookup after the first
  // assignment could find the wrong entry. With A, B, C, exchanging A and C gives C, B, A.
  const int first = GetLevelIndexById(levelOne);
  const int second = GetLevelIndexById(levelTwo);
  if (first < 0 || second < 0) {
    log.LogError("One of the levels doesn't exists in the list!");
    return false;
  }
  levelsStringList[static_cast<std::size_t>(first)] = levelTwo;
  levelsStringList[static_cast<std::size_t>(second)] = levelOne;
  return ModifyLevelsJsonFile();
}

bool LevelEditor::DoesLevelExists(const std::string& levelID) const { return GetLevelIndexById(levelID) >= 0; }

int LevelEditor::GetLevelIndexById(const std::string& levelID) const {
  const auto found = std::find(levelsStringList.begin(), levelsStringList.end(), levelID);
  return found == levelsStringList.end() ? -1 : static_cast<int>(found - levelsStringList.begin());
}

std::string LevelEditor::GetLevelIdByIndex(int index) const {
  return index >= 0 && index < static_cast<int>(levelsStringList.size()) ? levelsStringList[static_cast<std::size_t>(index)]
                                                                          : std::string();
}

bool LevelEditor::ModifyLevelsJsonFile() {
  levelsObject.levelsList = levelsStringList;
  // One identifier a line, so that a change of order reads well in a diff.
  levelsJson = "{\n  \"levelsList\": [";
  for (std::size_t i = 0; i < levelsObject.levelsList.size(); ++i) {
    // dump() adds the quotes and escapes. The comma goes before each entry but the first, so none
    // trails the last.
    levelsJson += (i == 0 ? "\n    " : ",\n    ") + nlohmann::json(levelsObject.levelsList[i]).dump();
  }
  levelsJson += levelsObject.levelsList.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return JsonLevelsFileOperations(levelsJson);
}

bool LevelEditor::JsonLevelsFileOperations(const std::string& levelString) {
  std::string error;
  if (WriteFileAtomically(levelsFile, levelString, error)) return true;
  log.LogError(error);
  return false;
}

}  // namespace lex::editor
