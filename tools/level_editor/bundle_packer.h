#pragma once
// Packs a folder of level sources into a content bundle: every level must have its words placed
// by the board's word placement, file pictures are read, described pictures are drawn, and equal
// pictures are packed once.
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

// Nothing, with `error` naming the level, when a level does not hold up or a picture cannot be
// made; the bundle file is then left as it was.
std::optional<PackSummary> PackLevelFolder(const LevelFolder& folder, const std::filesystem::path& bundleFile,
                                           std::string& error);

// The PNG bytes of a picture; a file picture is read relative to `levelDirectory`.
std::optional<std::vector<unsigned char>> LoadPicture(const PictureSource& picture,
                                                      const std::filesystem::path& levelDirectory, std::string& error);

}  // namespace lex::editor
