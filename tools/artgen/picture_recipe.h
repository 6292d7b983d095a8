#pragma once
// The recipe list of the UI picture set: for each picture its key (the path under Images/
// without extension), its size in pixels, its nine-slice border and the layers it is drawn from
// (SVG sources with their placeholder values, or emoji), plus the palette the sources share.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/artgen/svg_source.h"

namespace artgen {

struct PictureLayer {
  enum class Kind { Svg, Emoji };
  Kind kind = Kind::Svg;
  std::string source;  // the SVG file, relative to the sources folder, or the emoji text
  TemplateVars vars;   // placeholder values, palette names already resolved
  std::optional<std::array<double, 4>> rect;  // x, y, width, height in pixels; the whole picture when empty
};

struct PictureRecipe {
  std::string key;
  std::string about;  // one line for the picture list in the docs
  int width = 0;
  int height = 0;
  std::optional<std::array<int, 4>> border;  // nine-slice left, bottom, right, top in pixels
  std::array<double, 2> pivot{0.5, 0.5};
  double pixelsPerUnit = 100;
  std::vector<PictureLayer> layers;
};

struct PictureBook {
  TemplateVars palette;  // colour name to "#RRGGBB", available to every source as {{name}}
  std::vector<PictureRecipe> pictures;
};

// Reads and checks the recipe list and the palette; nothing, with an error naming the picture
// at fault, when a file cannot be read or a recipe is malformed (bad key, size, border, layer).
std::optional<PictureBook> LoadPictureBook(const std::filesystem::path& recipesFile,
                                           const std::filesystem::path& paletteFile, std::string& error);

// True for keys made of folders and a name of letters, digits, '_' and '-', such as "UI/Items/coin".
bool IsValidPictureKey(const std::string& key);

}  // namespace artgen
