#pragma once
// Packs a folder of level sources into a content bundle: every level must pass the level checks
// (its letters, its words placed by the board as often as they are listed, the pictures a player
// needs), file pictures are read, described pictures are drawn, and equal pictures are packed once.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/level_source.h"
#include "tools/level_editor/level_folder.h"

namespace lex::editor {

struct PackSummary {
  int mapLevels = 0;
  int dailyLevels = 0;
  int vipLevels = 0;
  int pictures = 0;
};

// Nothing, with every problem in `errors` (each naming its level), when a level does not pass
// its checks, a picture cannot be made or the folder holds no map level; the bundle file is then
// left as it was.
std::optional<PackSummary> PackLevelFolder(const LevelFolder& folder, const std::filesystem::path& bundleFile,
                                           std::vector<std::string>& errors);

// The PNG bytes of a picture; a file picture is read relative to `levelDirectory`.
std::optional<std::vector<unsigned char>> LoadPicture(const PictureSource& picture,
                                                      const std::filesystem::path& levelDirectory, std::string& error);

}  // namespace lex::editor
