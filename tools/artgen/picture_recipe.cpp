/*
 * Reads the palette and the recipe list and turns them into a checked picture book. The palette
 * comes first because the variables of a layer start from it; each entry is then parsed on its
 * own, and its size is known before its border and layer rectangles are measured against it. A
 * failure travels up as an empty optional with a short reason, to which the loader adds the file
 * and the picture's key. The first bad entry ends the whole load.
 */
#include "tools/artgen/picture_recipe.h"

#include "tools/artgen/file_io.h"

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

namespace artgen {
namespace {

using nlohmann::json;

// Every palette colour is a placeholder value of its own name; a recipe value naming a palette
// colour stands for that colour, anything else is taken as written.
TemplateVars ResolveVars(const json& vars, const TemplateVars& palette) {
  // With gold as #FFCC00 in the palette, the variables fill "gold" and w 3 give fill "#FFCC00" and
  // w "3", beside all the palette names. A variable named like a colour replaces that colour for
  // this layer only. Lookups use the unchanged palette, so the order of the variables does not
  // matter.
  TemplateVars out = palette;
  for (const auto& [name, value] : vars.items()) {
    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    auto colour = palette.find(text);
    out[name] = colour != palette.end() ? colour->second : text;
  }
  return out;
}

// Judges the text of the path without looking at the disk. Whole parts are compared, so "a..b.svg"
// passes, while "icons/../a.svg" is refused although it would end up inside the folder.
bool IsSafeSourcePath(const std::string& path) {
  std::filesystem::path p(path);
  if (path.empty() || p.is_absolute()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// "svg" wins when an entry has both kinds of source. A field of the wrong type throws a JSON
// exception, which is left for LoadPictureBook to catch.
std::optional<PictureLayer> ParseLayer(const json& item, const TemplateVars& palette, const PictureRecipe& recipe,
                                       std::string& error) {
  PictureLayer layer;
  if (item.contains("svg")) {
    layer.source = item.at("svg").get<std::string>();
    if (!IsSafeSourcePath(layer.source) || std::filesystem::path(layer.source).extension() != ".svg") {
      error = "SVG source must be a relative .svg path inside the sources folder";
      return std::nullopt;
    }
  } else if (item.contains("emoji")) {
    layer.kind = PictureLayer::Kind::Emoji;
    layer.source = item.at("emoji").get<std::string>();
  } else {
    error = "a layer needs \"svg\" or \"emoji\"";
    return std::nullopt;
  }
  layer.vars = ResolveVars(item.value("vars", json::object()), palette);
  if (item.contains("rect")) {
    auto r = item.at("rect").get<std::array<double, 4>>();
    // A cropped layer may reach past the picture, which then shows the part of it inside.
    const bool crop = item.value("crop", false);
    // In a 100 by 100 picture, the rect 80, 0, 40, 40 reaches x = 120, so it passes only with
    // crop. The rect 100, 0, 40, 40 merely touches the edge and is refused either way.
    const bool inside = r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= recipe.width && r[1] + r[3] <= recipe.height;
    const bool overlaps = r[0] < recipe.width && r[1] < recipe.height && r[0] + r[2] > 0 && r[1] + r[3] > 0;
    if (r[2] <= 0 || r[3] <= 0 || !(inside || (crop && overlaps))) {
      error = crop ? "a cropped layer rect must overlap the picture" : "layer rect must lie inside the picture";
      return std::nullopt;
    }
    layer.rect = r;
  }
  return layer;
}

std::optional<PictureRecipe> ParseRecipe(const json& item, const TemplateVars& palette, std::string& error) {
  PictureRecipe recipe;
  recipe.key = item.at("key").get<std::string>();
  if (!IsValidPictureKey(recipe.key)) {
    error = "bad key";
    return std::nullopt;
  }
  recipe.about = item.value("about", "");
  auto size = item.at("size").get<std::array<int, 2>>();
  recipe.width = size[0];
  recipe.height = size[1];
  if (recipe.width <= 0 || recipe.height <= 0 || recipe.width > 4096 || recipe.height > 4096) {
    error = "size must be between 1 and 4096 pixels";
    return std::nullopt;
  }
  if (item.contains("border")) {
    auto b = item.at("border").get<std::array<int, 4>>();  // left, bottom, right, top
    // The sums must stay strictly below the size: at width 64, borders of 32 and 32 leave no
    // middle and are refused, while 31 and 32 leave one pixel.
    bool inside = b[0] >= 0 && b[1] >= 0 && b[2] >= 0 && b[3] >= 0 && b[0] + b[2] < recipe.width &&
                  b[1] + b[3] < recipe.height;
    if (!inside) {
      error = "border must leave a middle to stretch";
      return std::nullopt;
    }
    recipe.border = b;
  }
  if (item.contains("pivot")) recipe.pivot = item.at("pivot").get<std::array<double, 2>>();
  recipe.pixelsPerUnit = item.value("pixelsPerUnit", 100.0);
  // A picture with a single layer may carry its source, vars and rect directly; the entry itself
  // then serves as its only layer.
  json layers = item.contains("layers") ? item.at("layers") : json::array({item});
  for (const auto& layerItem : layers) {
    auto layer = ParseLayer(layerItem, palette, recipe, error);
    if (!layer) return std::nullopt;
    recipe.layers.push_back(std::move(*layer));
  }
  return recipe;
}

}  // namespace

// The match must cover the whole key, so a dot, a space, an empty key, or a leading, trailing or
// doubled slash fails. A key therefore cannot hold an extension or a ".." part.
bool IsValidPictureKey(const std::string& key) {
  static const std::regex pattern("([A-Za-z0-9_-]+/)*[A-Za-z0-9_-]+");
  return std::regex_match(key, pattern);
}

std::optional<PictureBook> LoadPictureBook(const std::filesystem::path& recipesFile,
                                           const std::filesystem::path& paletteFile, std::string& error) {
  json paletteJson, recipesJson;
  if (!ReadJsonFile(paletteFile, paletteJson, error) || !ReadJsonFile(recipesFile, recipesJson, error))
    return std::nullopt;
  PictureBook book;
  std::set<std::string> keys;
  try {
    for (const auto& [name, value] : paletteJson.at("colours").items()) book.palette[name] = value.get<std::string>();
  } catch (const json::exception& e) {
    error = paletteFile.string() + ": " + e.what();
    return std::nullopt;
  }
  // A missing list becomes a null value here, which the array check below turns into the error.
  const json& pictures = recipesJson.contains("pictures") ? recipesJson.at("pictures") : json();
  if (!pictures.is_array()) {
    error = recipesFile.string() + ": needs a \"pictures\" list";
    return std::nullopt;
  }
  for (const auto& item : pictures) {
    std::string key = item.is_object() ? item.value("key", "?") : "?";
    std::string why;
    std::optional<PictureRecipe> recipe;
    try {
      // A missing or mistyped field throws and leaves `recipe` empty, so one check further down
      // handles both ways of failing.
      recipe = ParseRecipe(item, book.palette, why);
    } catch (const json::exception& e) {
      why = e.what();
    }
    // The key decides the picture's path, so a second picture with the same key is dropped even
    // when it is well formed by itself.
    if (recipe && !keys.insert(recipe->key).second) {
      recipe.reset();
      why = "key used twice";
    }
    if (!recipe) {
      error = recipesFile.string() + ": picture \"" + key + "\": " + why;
      return std::nullopt;
    }
    book.pictures.push_back(std::move(*recipe));
  }
  return book;
}

}  // namespace artgen
