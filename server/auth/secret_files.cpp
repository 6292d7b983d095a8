/*
 * Reads, creates, hashes and compares secrets, with libsodium supplying randomness, hashing and
 * encoding. A secret that must exist after the call goes through LoadOrCreateSecretFile, which
 * reads what is there and otherwise writes fresh RandomHex text. The two hash functions give the
 * same hex for the same bytes at the default digest size.
 */
#include "server/auth/secret_files.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace server {

bool ReadSecretFile(const std::string& path, std::string* secret, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string value = text.str();
  const char* space = " \t\r\n";
  size_t begin = value.find_first_not_of(space);
  // Trims both ends, so a final newline is not part of the secret: for " ab\n" begin is 1, the
  // last kept index is 2 and the length is 2.
  value = begin == std::string::npos ? "" : value.substr(begin, value.find_last_not_of(space) - begin + 1);
  if (value.empty()) {
    *error = path + " is empty";
    return false;
  }
  *secret = value;
  return true;
}

bool LoadOrCreateSecretFile(const std::string& path, size_t bytes, std::string* secret, std::string* error) {
  if (std::filesystem::exists(path)) return ReadSecretFile(path, secret, error);
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // O_EXCL lets only one of several starting processes create the file; the others get EEXIST and
  // read that one. The mode is given at creation, so the file is at no time open to other users.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return ReadSecretFile(path, secret, error);
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string value = RandomHex(bytes);
  std::string line = value + "\n";
  // fsync makes the key reach the disk before anyone starts to use it.
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
  close(fd);
  if (!ok) {
    *error = "cannot write " + path;
    return false;
  }
  *secret = value;
  return true;
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a closing NUL, so 12 bytes need room for 25 characters; the resize
  // then leaves 24.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.resize(bytes * 2);
  return hex;
}

std::string RandomBase64Url(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // The encoded length counts the closing NUL, which the resize removes: 32 bytes become 43
  // characters.
  std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// An unkeyed BLAKE2b hash. `bytes` must be within libsodium's 16 to 64; the default of 16 gives 32
// hex characters.
std::string HashHex(const std::string& data, size_t bytes) {
  std::vector<unsigned char> digest(bytes);
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     nullptr, 0);
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.resize(bytes * 2);
  return hex;
}

bool HashFileHex(const std::string& path, std::string* hex, size_t* size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  constexpr size_t kDigest = 16;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kDigest);
  std::vector<char> chunk(1 << 20);
  *size = 0;
  // The last short read fails yet still delivers bytes, so gcount decides: a file of 1.5 MiB is
  // hashed as 1048576 and then 524288 bytes.
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    size_t got = static_cast<size_t>(in.gcount());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(chunk.data()), got);
    *size += got;
  }
  if (in.bad()) return false;
  unsigned char digest[kDigest];
  crypto_generichash_final(&state, digest, kDigest);
  std::string out(kDigest * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), digest, kDigest);
  out.resize(kDigest * 2);
  *hex = out;
  return true;
}

// Empty secrets never match, not even each other, so an unset key admits nobody. A difference in
// length returns early; only the content is compared in constant time.
bool SecretEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
