// Where the game finds its content and keeps the player's data: the source content folder (the
// first folder at or above the executable's with content/scenes/scenes.json) and the build's
// generated folder (next to the executable's folder), and the data folder
// ($XDG_DATA_HOME/lexicarta, else ~/.local/share/lexicarta).
#pragma once

#include <string>
#include <vector>

namespace desktop {

std::string ExecutableFolder();
// Source content, then generated content; only the folders that exist.
std::vector<std::string> FindContentFolders(const std::string& executableFolder);
std::string DefaultDataFolder();

// A data folder of its own for a run that must leave the player's alone (the autoplay bot plays
// with a player of its own): made under the system's temporary folder, removed with everything in
// it when it goes.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's path, made on first use; empty when it cannot be made.
  const std::string& Path();

 private:
  std::string path_;
};

}  // namespace desktop
