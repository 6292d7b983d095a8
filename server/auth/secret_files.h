// Secrets kept in files: read them, or create them with random content readable by the owner
// only. Their content is never logged.
#pragma once

#include <string>

namespace server {

// Reads the trimmed text of `path`; false with *error when it cannot be read or is empty.
bool ReadSecretFile(const std::string& path, std::string* secret, std::string* error);
// Reads `path`, or creates it (mode 0600, parent folders as needed) holding `bytes` random
// bytes in hex when it does not exist.
bool LoadOrCreateSecretFile(const std::string& path, size_t bytes, std::string* secret, std::string* error);
std::string RandomHex(size_t bytes);
std::string RandomBase64Url(size_t bytes);
std::string HashHex(const std::string& data, size_t bytes = 16);
// HashHex of a file's content, read in pieces; false when it cannot be read.
bool HashFileHex(const std::string& path, std::string* hex, size_t* size);
// Constant-time comparison of two secrets.
bool SecretEquals(const std::string& a, const std::string& b);

}  // namespace server
