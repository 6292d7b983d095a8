// SettingsDB: loads and saves the local settings record under "Settings".
#pragma once

#include <memory>

namespace lex {

class SettingsPrefs;

class SettingsDB {
 public:
  SettingsDB() = delete;
  static constexpr const char* SETTINGS_KEY = "Settings";

  // Saves CommonData::settingsPrefs; nothing while it is empty. False when the store could not
  // write it.
  static bool SaveSettings();
  // The stored record (with the further effects of its setters applied), or a new record of
  // defaults that is first made current and saved.
  static std::shared_ptr<SettingsPrefs> GetSettings();
};

}  // namespace lex
