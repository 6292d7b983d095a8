/*
 * Supplies a stable id from memory, else from the file, else newly made and saved; id_ then
 * answers later calls.
 */
#include "platform/device_info_file.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/log.h"
#include "platform/atomic_file.h"

namespace platform {

namespace {

constexpr const char* kTag = "device";

// Ids are used as database keys and query values, so only letters, digits, '-' and '_'.
bool IsValidId(const std::string& id) {
  return id.size() >= 8 && id.size() <= 128 &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// 16 random bytes give 32 hex digits, plus one char for the terminator. sodium_init may be called
// repeatedly; only a negative result is a failure.
std::string NewId() {
  unsigned char bytes[16];
  if (sodium_init() < 0) return "";
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

std::string FileDeviceInfo::DeviceId() {
  if (!id_.empty()) return id_;
  std::string path = folder_ + "/" + kFile;
  std::string error;
  if (std::optional<std::string> text = ReadWholeFile(path, &error)) {
    // Drops the newline that is saved with the id. For text that is all whitespace, npos + 1 wraps
    // to 0 and the empty id fails the check.
    std::string id = text->substr(0, text->find_last_not_of("\r\n \t") + 1);
    if (IsValidId(id)) return id_ = id;
    engine::LogError(kTag, path + " does not hold a device id; it is set aside and a new id is made");
    std::error_code ec;
    std::filesystem::rename(path, path + ".damaged", ec);
  } else if (!error.empty()) {
    engine::LogError(kTag, error);
  }
  // Set before saving, so a failed write still leaves one id for the run.
  id_ = NewId();
  if (!EnsureFolder(folder_, &error) || !WriteFileAtomically(path, id_ + "\n", &error))
    engine::LogError(kTag, "the device id is kept for this run only: " + error);
  return id_;
}

}  // namespace platform
