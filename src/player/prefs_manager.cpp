/*
 * Stands between typed objects and the platform preferences store: saved text goes in through
 * SaveText and comes back through GetText. A failed write, a failed clearing of the store and an
 * unreadable value each leave a log line, and the caller gets a plain result. An empty key counts
 * as absent when looking up, removing or reading.
 */
#include "player/prefs_manager.h"

#include "engine/log.h"
#include "platform/prefs_store.h"
#include "ui/save_notice.h"

namespace lex {

bool PrefsManager::HasKey(const std::string& key) { return !key.empty() && platform::Prefs::Get().HasKey(key); }

void PrefsManager::RemoveKey(const std::string& key) {
  if (HasKey(key)) platform::Prefs::Get().DeleteKey(key);
}

void PrefsManager::RemoveAll() {
  if (!platform::Prefs::Get().DeleteAll()) engine::LogError("prefs", "could not delete the stored values");
}

bool PrefsManager::SaveText(const std::string& key, const std::string& text) {
  const bool saved = platform::Prefs::Get().Write(key, text);
  if (!saved) engine::LogError("prefs", "could not store \"" + key + "\"");
  // Success is reported as well as failure, so the notice hears the outcome of each write made
  // here.
  SaveNotice::Report(SaveNotice::Store::Disk, saved);
  return saved;
}

std::optional<std::string> PrefsManager::GetText(const std::string& key) {
  if (key.empty()) return std::nullopt;
  platform::PrefsRead read = platform::Prefs::Get().Read(key);
  switch (read.status) {
    case platform::PrefsReadStatus::Ok:
      // A stored empty text reads like a missing key, so HasKey can be true where this gives
      // nothing.
      if (read.value.empty()) return std::nullopt;
      return read.value;
    case platform::PrefsReadStatus::Missing:
      return std::nullopt;
    case platform::PrefsReadStatus::Tampered:
      engine::LogError("prefs", "\"" + key + "\" failed its check and was not read");
      return std::nullopt;
    case platform::PrefsReadStatus::Corrupt:
      engine::LogError("prefs", "\"" + key + "\" is damaged and was not read");
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace lex
