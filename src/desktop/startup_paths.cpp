/*
 * Finds the folders a run reads and writes, starting from the executable's location and the
 * environment. The content search walks up from the folder it is given, while the data folder is
 * only named here. A scratch folder is really made on disk, and lives as long as its object.
 */
#include "desktop/startup_paths.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

namespace desktop {

namespace fs = std::filesystem;

std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec).string() : exe.parent_path().string();
}

std::vector<std::string> FindContentFolders(const std::string& executableFolder) {
  std::vector<std::string> folders;
  std::error_code ec;
  fs::path at = fs::path(executableFolder);
  // Tries the starting folder and at most five above it; a root folder is its own parent, so the
  // check below ends the walk there.
  for (int up = 0; up < 6 && !at.empty(); ++up, at = at.parent_path()) {
    if (fs::is_regular_file(at / "content" / "scenes" / "scenes.json", ec)) {
      folders.push_back(fs::weakly_canonical(at / "content", ec).string());
      break;
    }
    if (at == at.parent_path()) break;
  }
  fs::path generated = fs::path(executableFolder).parent_path() / "generated";
  if (fs::is_directory(generated, ec)) folders.push_back(fs::weakly_canonical(generated, ec).string());
  return folders;
}

std::string DefaultDataFolder() {
  // A variable that is set but empty counts as unset.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "lexicarta").string();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local" / "share" / "lexicarta").string();
}

const std::string& ScratchFolder::Path() {
  if (!path_.empty()) return path_;
  std::error_code ec;
  // mkdtemp fills in the X's in place, so path_ is set only once the folder exists; after a
  // failure the next call tries again.
  std::string pattern = (fs::temp_directory_path(ec) / "lexicarta-data-XXXXXX").string();
  if (!ec && ::mkdtemp(pattern.data())) path_ = pattern;
  return path_;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace desktop
