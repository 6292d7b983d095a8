#pragma once
// Builds the UI picture set: every recipe of the list drawn into <out>/<key>.png, and the
// manifest <out>/sprites.json that the engine reads (size, pivot, pixels per unit and, for
// nine-slice pictures, the border of each key).
#include <filesystem>
#include <string>

#include "tools/artgen/cairo_helpers.h"
#include "tools/artgen/picture_recipe.h"

namespace artgen {

struct PictureSetPaths {
  std::filesystem::path recipes;       // the JSON recipe list
  std::filesystem::path palette;       // the JSON palette
  std::filesystem::path sources;       // folder of the SVG sources
  std::filesystem::path out;           // the Images folder to fill
  std::filesystem::path contactSheet;  // review picture of the whole set; none when empty
};

// Draws one picture from its layers; null with an error when a layer cannot be drawn.
Surface DrawPicture(const PictureRecipe& recipe, const std::filesystem::path& sources, std::string& error);

// Draws and writes the whole set. Pictures that an earlier run wrote and the list no longer
// names are removed. False with an error naming the picture when one cannot be drawn or written.
bool BuildPictureSet(const PictureSetPaths& paths, std::string& error);

}  // namespace artgen
