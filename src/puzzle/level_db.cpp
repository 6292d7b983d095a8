#include "puzzle/level_db.h"

#include <nlohmann/json.hpp>

#include "app/game_behaviour.h"
#include "puzzle/board_pending.h"

namespace lex {

namespace {

void Save(const LevelPrefs& prefs) {
  nlohmann::ordered_json json = {{"level", prefs.level}, {"words", prefs.words}};
  board_pending::SaveObject(LevelDB::GetKey(prefs.level), json.dump());
}

}  // namespace

std::string LevelDB::GetKey(int level) { return LEVEL_KEY + std::to_string(level); }

std::optional<LevelPrefs> LevelDB::GetLevelPrefs(int level) {
  std::optional<std::string> stored = board_pending::GetObject(GetKey(level));
  if (!stored) return std::nullopt;
  auto json = nlohmann::json::parse(*stored, nullptr, false);
  if (!json.is_object() || !json.value("words", nlohmann::json()).is_string()) {
    GameBehaviour::Debugy("LevelDB: the record " + GetKey(level) + " is not readable");
    return std::nullopt;
  }
  const auto& storedLevel = json.value("level", nlohmann::json(level));
  return LevelPrefs{storedLevel.is_number_integer() ? storedLevel.get<int>() : level, json["words"].get<std::string>()};
}

bool LevelDB::IsLevelExist(int level) { return GetLevelPrefs(level).has_value(); }

void LevelDB::AddLevel(int level, const std::string& word) { Save({level, word}); }

void LevelDB::AddWordToLevel(int level, const std::string& word) {
  std::optional<LevelPrefs> prefs = GetLevelPrefs(level);
  if (!prefs) return;
  prefs->words += "," + word;
  Save(*prefs);
}

bool LevelDB::IsWordExists(int level, const std::string& word) {
  std::optional<LevelPrefs> prefs = GetLevelPrefs(level);
  if (prefs && prefs->words.find(word) != std::string::npos) return true;
  if (prefs) AddWordToLevel(level, word);
  else AddLevel(level, word);
  return false;
}

}  // namespace lex
