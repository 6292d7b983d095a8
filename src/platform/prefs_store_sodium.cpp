/*
 * Seals each preference with authenticated encryption under a random key kept in a file of its
 * own, and stores the sealed texts in one JSON file. Nothing touches the disk until the first
 * call, when Load prepares the folder, the key and then the values. Reads unseal from the map in
 * memory. Changes go to a copy of that map, which replaces it only once the file is written, so
 * memory never runs ahead of the disk.
 */
#include "platform/prefs_store_sodium.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/log.h"
#include "engine/task.h"
#include "platform/atomic_file.h"

namespace platform {

namespace {

constexpr const char* kTag = "prefs";
constexpr int kFormat = 1;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kMacBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

std::string Hex(const unsigned char* bytes, size_t size) {
  // One character more than the digits, for the terminating zero that sodium writes; pop_back
  // takes it off again.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  // The encoded length from sodium counts the terminating zero, which is removed below.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();
  return text;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>& out) {
  // Decoded bytes are never more than the characters they came from, so this is room enough; the
  // real length is set afterwards.
  out.resize(text.size());
  size_t length = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  out.resize(length);
  return true;
}

// A public name of the key: values sealed under another key are told apart from damaged ones.
std::string KeyId(const std::array<unsigned char, 32>& secret) {
  // A one-way hash, so it can stand in the values file in the clear without giving the key away.
  unsigned char id[crypto_generichash_BYTES_MIN];
  crypto_generichash(id, sizeof id, secret.data(), secret.size(), nullptr, 0);
  return Hex(id, sizeof id);
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

}  // namespace

SodiumPrefsStore::SodiumPrefsStore(std::string dataFolder) : folder_(std::move(dataFolder)) {}

// A plain memset on memory about to be freed may be optimised out; sodium_memzero is not.
SodiumPrefsStore::~SodiumPrefsStore() { sodium_memzero(secret_.data(), secret_.size()); }

// Does its work once. Broken is final and answers false, while Unreadable answers true, so callers
// must check for that state themselves. The order matters: sodium must start before random bytes
// are drawn, and LoadValues compares the file with the key id that LoadKey sets.
bool SodiumPrefsStore::Load() {
  if (state_ == State::NotLoaded) {
    std::string error;
    if (sodium_init() < 0) {
      engine::LogError(kTag, "the sealing library did not start; the store keeps nothing");
      state_ = State::Broken;
    } else if (!EnsureFolder(folder_, &error)) {
      engine::LogError(kTag, error);
      state_ = State::Broken;
    } else if (!LoadKey()) {
      state_ = State::Broken;
    } else {
      LoadValues();
    }
  }
  return state_ != State::Broken;
}

bool SodiumPrefsStore::LoadKey() {
  std::string path = folder_ + "/" + kKeyFile;
  std::string error;
  std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) {
    // An error means a key may exist but could not be read. Making a new one here would leave the
    // stored values sealed under a key no longer in use.
    if (!error.empty()) {
      engine::LogError(kTag, error);
      return false;
    }
    return CreateKey(path);
  }
  // Drops the newline that CreateKey writes. For a blank file find_last_not_of gives npos, and
  // npos + 1 is 0, so the text becomes empty and fails the length check below.
  std::string hex = text->substr(0, text->find_last_not_of("\r\n \t") + 1);
  size_t length = 0;
  if (hex.size() != secret_.size() * 2 ||
      sodium_hex2bin(secret_.data(), secret_.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != secret_.size()) {
    engine::LogError(kTag, "the key file " + path + " is damaged; it is set aside and a new key is made");
    std::error_code ec;
    // The path must be free before CreateKey, whose link() refuses to replace a file.
    std::filesystem::rename(path, path + ".damaged", ec);
    return CreateKey(path);
  }
  struct stat info {};
  // The mask keeps the group and other bits: 0644 leaves 044 and is tightened, 0600 leaves 0 and
  // passes.
  if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
    engine::LogWarning(kTag, "the key file " + path + " was readable by others; now owner-only");
    ::chmod(path.c_str(), 0600);
  }
  keyId_ = KeyId(secret_);
  return true;
}

// Writes the key completely under a temporary name and then publishes it, so another start never
// sees half a key.
bool SodiumPrefsStore::CreateKey(const std::string& path) {
  randombytes_buf(secret_.data(), secret_.size());
  std::string text = Hex(secret_.data(), secret_.size()) + "\n";
  std::string temporary = path + ".new";
  std::string error;
  if (!WriteFileAtomically(temporary, text, &error, 0600)) {
    engine::LogError(kTag, error);
    return false;
  }
  // link() refuses to replace: if another start made a key meanwhile, that one is kept.
  // Folders without hard links get a plain rename.
  bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
  // errno is read straight after link(), before another call can change it.
  bool taken = !linked && errno == EEXIST;
  std::error_code ec;
  if (linked || taken) ::unlink(temporary.c_str());
  else std::filesystem::rename(temporary, path, ec);
  if (ec) {
    engine::LogError(kTag, "cannot store the key file " + path + ": " + ec.message());
    return false;
  }
  // The key drawn above was not stored; LoadKey overwrites it with the one that got there first.
  if (taken) return LoadKey();
  engine::LogInfo(kTag, "made a new store key in " + folder_);
  keyId_ = KeyId(secret_);
  return true;
}

void SodiumPrefsStore::LoadValues() {
  // Set first because a missing file is a usable empty store; the failures below change it to
  // Unreadable.
  state_ = State::Ready;
  std::string path = folder_ + "/" + kValuesFile;
  std::string error;
  std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) {
    if (!error.empty()) {
      engine::LogError(kTag, error);
      state_ = State::Unreadable;
    }
    return;
  }
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object() || json.value("format", 0) != kFormat ||
      !json.contains("values") || !json["values"].is_object() || !json.contains("keyId") ||
      !json["keyId"].is_string()) {
    engine::LogError(kTag, path + " is not a preferences file; its values cannot be read");
    state_ = State::Unreadable;
    return;
  }
  // Without this check every value would fail to unseal and be reported as tampering, when only
  // the key file has changed.
  if (json["keyId"] != keyId_) {
    engine::LogError(kTag, path + " was sealed with another key; its values cannot be read");
    state_ = State::Unreadable;
    return;
  }
  // A value that is not text still gets an entry, so its key counts as present.
  for (auto& [key, value] : json["values"].items()) sealed_[key] = value.is_string() ? value.get<std::string>() : "";
}

PrefsRead SodiumPrefsStore::Read(const std::string& key) {
  if (!Load()) return {PrefsReadStatus::Corrupt, ""};
  if (state_ == State::Unreadable) {
    engine::LogWarning(kTag, Quoted(key) + " cannot be read: the preferences file is damaged");
    return {PrefsReadStatus::Corrupt, ""};
  }
  auto it = sealed_.find(key);
  if (it == sealed_.end()) return {};

  std::vector<unsigned char> bytes;
  // The bytes are a 24-byte nonce, the sealed text and a 16-byte tag, so a five-character value
  // takes 45 and an empty one 40. Anything shorter must stop here, or the size computed below
  // would wrap around.
  if (!FromBase64(it->second, bytes) || bytes.size() < kNonceBytes + kMacBytes) {
    engine::LogWarning(kTag, "the value of " + Quoted(key) + " is not in the sealed form");
    return {PrefsReadStatus::Corrupt, ""};
  }
  std::string ad = AssociatedData(key);
  std::string value(bytes.size() - kNonceBytes - kMacBytes, '\0');
  unsigned long long length = 0;
  // Fails if the nonce, text, tag, key or associated data differ from those used in Seal, so a
  // value copied under another name is caught too.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(value.data()), &length, nullptr, bytes.data() + kNonceBytes,
          bytes.size() - kNonceBytes, reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), bytes.data(),
          secret_.data()) != 0) {
    engine::LogWarning(kTag, "the value of " + Quoted(key) + " failed its authenticity check");
    ReportTamper(key);
    return {PrefsReadStatus::Tampered, ""};
  }
  value.resize(length);
  return {PrefsReadStatus::Ok, std::move(value)};
}

bool SodiumPrefsStore::Write(const std::string& key, const std::string& value) {
  if (!PrepareChange()) return false;
  auto values = sealed_;
  values[key] = Seal(key, value);
  if (!Persist(values)) return false;
  sealed_ = std::move(values);
  // A fresh value may be reported again if it is tampered with later.
  reportedTamper_.erase(key);
  return true;
}

// Looks only for the entry and does not unseal it, so Read may still answer Tampered or Corrupt
// for a key found here.
bool SodiumPrefsStore::HasKey(const std::string& key) {
  return Load() && state_ == State::Ready && sealed_.count(key) > 0;
}

bool SodiumPrefsStore::DeleteKey(const std::string& key) {
  // If the file was unreadable, PrepareChange has already set it aside and left an empty map, so
  // the answer is false.
  if (!PrepareChange() || sealed_.count(key) == 0) return false;
  auto values = sealed_;
  values.erase(key);
  if (!Persist(values)) return false;
  sealed_ = std::move(values);
  reportedTamper_.erase(key);
  return true;
}

bool SodiumPrefsStore::DeleteAll() {
  // Writes a file with no values; the key file stays and serves later writes.
  if (!PrepareChange() || !Persist({})) return false;
  sealed_.clear();
  reportedTamper_.clear();
  return true;
}

// A change to an unreadable file starts a new one, keeping the old file aside.
bool SodiumPrefsStore::PrepareChange() {
  if (!Load()) return false;
  if (state_ == State::Unreadable) {
    std::string path = folder_ + "/" + kValuesFile;
    std::error_code ec;
    std::filesystem::rename(path, path + ".damaged", ec);
    engine::LogWarning(kTag, "the unreadable preferences file is kept as " + path + ".damaged");
    sealed_.clear();
    // From here on reads answer Missing instead of Corrupt.
    state_ = State::Ready;
  }
  return true;
}

// Saves the map it is given, not `sealed_`, so a caller can try a change and drop it on failure.
bool SodiumPrefsStore::Persist(const std::map<std::string, std::string>& values) {
  nlohmann::json file = {{"format", kFormat}, {"keyId", keyId_}, {"values", values}};
  std::string text;
  try {
    // Keys are stored in the clear and values as Base64, so only a key can hold invalid UTF-8 and
    // make dump throw.
    text = file.dump();
  } catch (const nlohmann::json::exception&) {
    engine::LogError(kTag, "the preferences were not saved: a key is not valid UTF-8 text");
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(folder_ + "/" + kValuesFile, text, &error)) {
    engine::LogError(kTag, "the preferences were not saved: " + error);
    return false;
  }
  return true;
}

std::string SodiumPrefsStore::Seal(const std::string& key, const std::string& value) const {
  std::vector<unsigned char> bytes(kNonceBytes + value.size() + kMacBytes);
  // A new nonce for each seal, since reusing one under the same key breaks the cipher's
  // protection; 24 bytes are enough to draw at random.
  randombytes_buf(bytes.data(), kNonceBytes);
  std::string ad = AssociatedData(key);
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(bytes.data() + kNonceBytes, &length,
                                             reinterpret_cast<const unsigned char*>(value.data()), value.size(),
                                             reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nullptr,
                                             bytes.data(), secret_.data());
  return Base64(bytes);
}

// Binds a value to its format, sealing key and name. It is not stored but rebuilt on reading, so
// any change to this text makes existing values fail their check.
std::string SodiumPrefsStore::AssociatedData(const std::string& key) const {
  return "lexicarta-prefs/" + std::to_string(kFormat) + "/" + keyId_ + "/" + key;
}

void SodiumPrefsStore::ReportTamper(const std::string& key) {
  // The key is marked even when no callback is set, and the mark lasts until the value is written
  // or deleted.
  if (!reportedTamper_.insert(key).second || !onTamperDetected) return;
  // A copy, so a posted report does not depend on the store still being there when it runs.
  auto report = onTamperDetected;
  if (auto queue = engine::CurrentMainQueue()) queue->Post(report);
  else report();
}

}  // namespace platform
