// The protected preferences store of the desktop: every value sealed with libsodium's
// XChaCha20-Poly1305 under a key of this install, kept together in one file of the data folder.
//
//   prefs.json  {"format":1,"keyId":"<hex>","values":{"<key>":"<base64 nonce+sealed value>",...}}
//   prefs.key   the 32-byte key in hex, owner-only, made on first use; never logged
//
// Each value is authenticated together with its key name and the key's id, so a hand-edited
// value, or one moved under another key, reads as Tampered (and reports tampering once, on the
// main thread). A value that is not in the sealed form, a file that is not the store's JSON, or
// values sealed under another key read as Corrupt, with a log line and no tamper report; the
// first write after that sets the unreadable file aside as prefs.json.damaged.
// Every change rewrites the file atomically. One process uses a store at a time.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>

#include "platform/prefs_store.h"

namespace platform {

class SodiumPrefsStore : public PrefsStore {
 public:
  static constexpr const char* kValuesFile = "prefs.json";
  static constexpr const char* kKeyFile = "prefs.key";

  explicit SodiumPrefsStore(std::string dataFolder);
  ~SodiumPrefsStore() override;
  SodiumPrefsStore(const SodiumPrefsStore&) = delete;
  SodiumPrefsStore& operator=(const SodiumPrefsStore&) = delete;

  PrefsRead Read(const std::string& key) override;
  bool Write(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;

 private:
  enum class State { NotLoaded, Ready, Unreadable, Broken };

  bool Load();
  bool LoadKey();
  bool CreateKey(const std::string& path);
  void LoadValues();
  bool PrepareChange();
  bool Persist(const std::map<std::string, std::string>& values);
  std::string Seal(const std::string& key, const std::string& value) const;
  std::string AssociatedData(const std::string& key) const;
  void ReportTamper(const std::string& key);

  std::string folder_;
  State state_ = State::NotLoaded;
  std::array<unsigned char, 32> secret_{};
  std::string keyId_;
  std::map<std::string, std::string> sealed_;  // key name to base64 of nonce + sealed value
  std::set<std::string> reportedTamper_;
};

}  // namespace platform
