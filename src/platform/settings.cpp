/*
 * Merges JSON objects into one map of strings, which the typed getters convert on each lookup. A
 * later load replaces the values of keys it repeats and leaves the others.
 */
#include "platform/settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform {

bool Settings::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) return true;
  std::stringstream text;
  text << in.rdbuf();
  auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    if (error) *error = path + ": settings must be a JSON object";
    return false;
  }
  // Values that are not strings are kept as their JSON text, so true is stored as "true" and 8080
  // as "8080", the forms Bool and Int read back.
  for (auto& [key, value] : json.items()) values_[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return true;
}

std::string Settings::String(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool Settings::Bool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A key that is present with other text, such as "yes", gives false and not the fallback.
  return it->second == "true" || it->second == "1";
}

int Settings::Int(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  try {
    return std::stoi(it->second);
  } catch (...) {
    return fallback;
  }
}

Settings& Settings::Current() {
  static Settings settings;
  return settings;
}

}  // namespace platform
