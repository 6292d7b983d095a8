// The protected preferences store: text values by key, kept on the device so that a
// hand-edited or damaged value is detected. Reading a value that fails its check answers
// nothing and reports tampering once per value.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/facility.h"

namespace platform {

enum class PrefsReadStatus { Ok, Missing, Tampered, Corrupt };

struct PrefsRead {
  PrefsReadStatus status = PrefsReadStatus::Missing;
  std::string value;
};

class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  virtual PrefsRead Read(const std::string& key) = 0;
  // Stored before it returns (the device copy is written first, synchronously).
  virtual bool Write(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  virtual bool DeleteKey(const std::string& key) = 0;
  virtual bool DeleteAll() = 0;

  std::optional<std::string> Get(const std::string& key) {
    PrefsRead read = Read(key);
    return read.status == PrefsReadStatus::Ok ? std::optional<std::string>(read.value) : std::nullopt;
  }
  // Called (on the main thread) when a value fails its authenticity check.
  std::function<void()> onTamperDetected;
};

// Keeps values in memory only; the default until the real store is installed, and a test double.
class MemoryPrefsStore : public PrefsStore {
 public:
  PrefsRead Read(const std::string& key) override;
  bool Write(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;

 private:
  std::map<std::string, std::string> values_;
};

using Prefs = Facility<PrefsStore, MemoryPrefsStore>;

// The signed-in account's session (its refresh token) is kept in a store of its own, so that a
// wipe of the player's local data does not sign the device out of its account.
class MemorySessionStore : public MemoryPrefsStore {};
using SessionStore = Facility<PrefsStore, MemorySessionStore>;

}  // namespace platform
