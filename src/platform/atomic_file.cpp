/*
 * Replaces files through a temporary sibling, reads them whole and creates their folders. A write
 * is flushed before the rename and the folder after it, in that order: a rename that reached the
 * disk ahead of the data could leave a broken file after a power loss. Failures come back as false
 * or nothing.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// write may take only part: if 4 of 10 bytes go out, the next turn sends the other 6. A result of
// 0 fails rather than looping forever.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool SyncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent path, so its folder is the current one.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error, unsigned mode) {
  std::string temporary = path + ".tmp";
  // The message is built before unlink, which may overwrite errno.
  auto fail = [&](const std::string& what, const std::string& file) {
    if (error) *error = SystemError(what, file);
    ::unlink(temporary.c_str());
    return false;
  };
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail("cannot create", temporary);
  // open applies the umask and keeps the mode of a leftover temporary file, so fchmod sets the
  // exact mode.
  bool written = WriteAll(fd, contents) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  // close may change errno, and fail still needs the cause.
  int savedErrno = errno;
  ::close(fd);
  errno = savedErrno;
  if (!written) return fail("cannot write", temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
  if (!SyncFolderOf(path)) {
    if (error) *error = SystemError("cannot flush the folder of", path);
    return false;  // the new content is in place, but not known to be on the disk
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  if (error) error->clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = SystemError("cannot read", path);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Only the input is tested: copying an empty file sets the fail bit on `text`, yet the result
  // must be an empty string.
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  return text.str();
}

bool EnsureFolder(const std::string& folder, std::string* error) {
  std::error_code ec;
  // An existing folder keeps the permissions it has.
  if (std::filesystem::is_directory(folder, ec)) return true;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    if (error) *error = "cannot create the folder " + folder + ": " + ec.message();
    return false;
  }
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  return true;
}

}  // namespace platform
