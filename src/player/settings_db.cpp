/*
 * Moves the settings between CommonData and the preferences store; a stored record is returned
 * without being made current here.
 */
#include "player/settings_db.h"

#include "player/common_data.h"
#include "player/prefs_manager.h"
#include "player/settings_prefs.h"

namespace lex {

bool SettingsDB::SaveSettings() { return PrefsManager::SaveObject(SETTINGS_KEY, CommonData::settingsPrefs); }

std::shared_ptr<SettingsPrefs> SettingsDB::GetSettings() {
  if (std::optional<SettingsPrefs> stored = PrefsManager::GetObject<SettingsPrefs>(SETTINGS_KEY)) {
    stored->ApplyLoadedValues();
    return std::make_shared<SettingsPrefs>(std::move(*stored));
  }
  auto fresh = std::make_shared<SettingsPrefs>();
  // SaveSettings writes CommonData::settingsPrefs, so the new record must be current before it is
  // saved.
  CommonData::SetSettingsPrefs(fresh);
  SaveSettings();
  fresh->ApplyComfort();
  return fresh;
}

}  // namespace lex
