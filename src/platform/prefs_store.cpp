/*
 * Keeps values in a plain map for the life of the object, so writes succeed and nothing is ever
 * reported as tampered.
 */
#include "platform/prefs_store.h"

namespace platform {

PrefsRead MemoryPrefsStore::Read(const std::string& key) {
  auto it = values_.find(key);
  // The default PrefsRead says Missing, which keeps an absent key apart from a stored empty text.
  if (it == values_.end()) return {};
  return {PrefsReadStatus::Ok, it->second};
}

bool MemoryPrefsStore::Write(const std::string& key, const std::string& value) {
  values_[key] = value;
  return true;
}

bool MemoryPrefsStore::HasKey(const std::string& key) { return values_.count(key) > 0; }
bool MemoryPrefsStore::DeleteKey(const std::string& key) { return values_.erase(key) > 0; }
bool MemoryPrefsStore::DeleteAll() {
  values_.clear();
  return true;
}

}  // namespace platform
