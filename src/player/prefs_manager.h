// PrefsManager: objects kept in the protected preferences store as JSON text, in the same form
// the cloud uses. A value that is missing, fails its check or does not read as the type gives
// nothing (with a log line for the last two).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "backend/json_form.h"

namespace lex {

class PrefsManager {
 public:
  PrefsManager() = delete;

  // Stores the JSON of `obj` under `key`; an empty `obj` writes nothing. False (with a log
  // line) when the store could not write it.
  template <class T>
  static bool SaveObject(const std::string& key, const T* obj) {
    return !obj || SaveText(key, ToJsonText(*obj));
  }
  template <class T>
  static bool SaveObject(const std::string& key, const std::shared_ptr<T>& obj) {
    return SaveObject(key, obj.get());
  }
  template <class T>
  static std::optional<T> GetObject(const std::string& key) {
    std::optional<std::string> text = GetText(key);
    if (!text) return std::nullopt;
    return FromJsonText<T>(*text);
  }
  static bool HasKey(const std::string& key);
  static void RemoveKey(const std::string& key);
  // Deletes every key of the store.
  static void RemoveAll();

  static bool SaveText(const std::string& key, const std::string& text);
  // The stored text; nothing when `key` is empty, absent or the stored text is empty.
  static std::optional<std::string> GetText(const std::string& key);
};

}  // namespace lex
