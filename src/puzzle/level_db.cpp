/*
 * Stores each level's words as one preferences object under the level's key, reading and rewriting
 * the whole object on every change.
 */
#include "puzzle/level_db.h"

#include "backend/json_form_impl.h"
#include "player/prefs_manager.h"

LEX_JSON_FORM(lex::LevelPrefs);

namespace lex {

std::string LevelDB::GetKey(int level) { return LEVEL_KEY + std::to_string(level); }

std::optional<LevelPrefs> LevelDB::GetLevelPrefs(int level) { return PrefsManager::GetObject<LevelPrefs>(GetKey(level)); }

bool LevelDB::IsLevelExist(int level) { return GetLevelPrefs(level).has_value(); }

// Replaces any record the level already has, so IsWordExists calls it only when none was found.
void LevelDB::AddLevel(int level, const std::string& word) {
  LevelPrefs prefs{level, word};
  PrefsManager::SaveObject(GetKey(level), &prefs);
}

// Needs an existing record and does nothing without one; adding "dog" to "cat" stores "cat,dog".
void LevelDB::AddWordToLevel(int level, const std::string& word) {
  std::optional<LevelPrefs> prefs = GetLevelPrefs(level);
  if (!prefs) return;
  prefs->words = prefs->words.value_or("") + "," + word;
  PrefsManager::SaveObject(GetKey(level), &*prefs);
}

bool LevelDB::IsWordExists(int level, const std::string& word) {
  std::optional<LevelPrefs> prefs = GetLevelPrefs(level);
  if (prefs && prefs->words.value_or("").find(word) != std::string::npos) return true;
  if (prefs) AddWordToLevel(level, word);
  else AddLevel(level, word);
  return false;
}

}  // namespace lex
