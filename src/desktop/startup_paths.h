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

}  // namespace desktop
