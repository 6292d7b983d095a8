// Settings: service addresses, studio page ids, application id and version, edition, debug
// mode, data folder. Read from content/settings.json, then the data folder's settings.json,
// then command-line overrides, each layer replacing keys of the one before. Secrets never live
// in content/.
#pragma once

#include <map>
#include <string>

namespace platform {

class Settings {
 public:
  // Merges a JSON object file into the settings; a missing file is fine, a malformed one gives
  // false and `error`.
  bool LoadFile(const std::string& path, std::string* error = nullptr);
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  bool Has(const std::string& key) const { return values_.count(key) > 0; }

  std::string String(const std::string& key, const std::string& fallback = "") const;
  bool Bool(const std::string& key, bool fallback = false) const;
  int Int(const std::string& key, int fallback = 0) const;

  // The process's settings.
  static Settings& Current();

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace platform
