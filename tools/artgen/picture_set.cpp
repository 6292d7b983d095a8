/*
 * Turns a recipe book into PNG files and a JSON manifest. BuildPictureSet loads the book, draws
 * and writes the pictures in parallel, then goes on in recipe order on one thread: it gathers the
 * manifest entries, clears stale files, writes the manifest and, when a path is given, a contact
 * sheet. The workers read the same book and paths, and each reports through its own result slot.
 * Clearing has to come before the manifest is rewritten, because the old manifest is the record of
 * what an earlier run produced.
 */
#include "tools/artgen/picture_set.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/artgen/contact_sheet.h"
#include "tools/artgen/file_io.h"
#include "tools/artgen/parallel.h"
#include "tools/artgen/picture_surfaces.h"

namespace artgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool DrawLayer(cairo_t* cr, const PictureRecipe& recipe, const PictureLayer& layer, const fs::path& sources,
               std::string& error) {
  // A layer without a rect covers the whole picture.
  auto [x, y, w, h] = layer.rect.value_or(std::array<double, 4>{0, 0, double(recipe.width), double(recipe.height)});
  if (layer.kind == PictureLayer::Kind::Emoji) {
    // The glyph stays square and centred: a rect 200 wide and 100 high gives a side of 100, drawn
    // 50 to the right of x.
    int side = static_cast<int>(std::lround(std::min(w, h)));
    Surface glyph = DrawEmoji(layer.source, side);
    if (!glyph) {
      error = "emoji \"" + layer.source + "\" cannot be drawn";
      return false;
    }
    cairo_set_source_surface(cr, glyph.get(), x + (w - side) / 2, y + (h - side) / 2);
    cairo_paint(cr);
    return true;
  }
  auto text = ReadFileText(sources / layer.source);
  if (!text) {
    error = "cannot read " + (sources / layer.source).string();
    return false;
  }
  auto svg = ExpandTemplate(*text, layer.vars, error);
  if (!svg || !DrawSvg(cr, *svg, x, y, w, h, error)) {
    error = layer.source + ": " + error;
    return false;
  }
  return true;
}

json ManifestEntry(const PictureRecipe& recipe) {
  json entry = {{"file", recipe.key + ".png"},
                {"size", {recipe.width, recipe.height}},
                {"pivot", {recipe.pivot[0], recipe.pivot[1]}},
                {"pixelsPerUnit", recipe.pixelsPerUnit}};
  // A picture without a border gets no "border" key at all, rather than a null.
  if (recipe.border) entry["border"] = *recipe.border;
  return entry;
}

// The manifest with one line per picture, so that a change to one picture shows as one line.
bool WriteManifest(const fs::path& file, const json& sprites) {
  std::ofstream out(file, std::ios::trunc);
  out << "{\"sprites\": {";
  bool first = true;
  // The json object iterates in key order, so reordering the recipes leaves the manifest
  // unchanged.
  for (const auto& [key, entry] : sprites.items()) {
    out << (first ? "\n  " : ",\n  ") << json(key).dump() << ": " << entry.dump();
    first = false;
  }
  out << "\n}}\n";
  return static_cast<bool>(out);
}

// Removes the pictures that the manifest of an earlier run lists and this run did not write.
void RemoveStalePictures(const fs::path& manifestFile, const std::set<std::string>& written) {
  auto text = ReadFileText(manifestFile);
  if (!text) return;
  // Parsing without exceptions turns broken JSON into a discarded value, which is not an object,
  // so a damaged manifest removes nothing and does not stop the build.
  json old = json::parse(*text, nullptr, false);
  if (!old.is_object() || !old.contains("sprites") || !old["sprites"].is_object()) return;
  for (const auto& [key, entry] : old["sprites"].items()) {
    // The key becomes part of a path to delete, so one that breaks the key rules is passed over
    // even if the old manifest lists it.
    if (written.count(key) || !IsValidPictureKey(key)) continue;
    std::error_code ignored;
    fs::remove(manifestFile.parent_path() / (key + ".png"), ignored);
  }
}

struct DrawnPicture {
  Surface surface;
  std::string error;  // empty when the picture was drawn and written
};

// Draws and writes every picture, spreading the work over the machine's cores; the results come
// back in recipe order.
std::vector<DrawnPicture> DrawAll(const PictureBook& book, const PictureSetPaths& paths) {
  // Sized before the work starts: each worker holds a reference to its own element, which a
  // reallocation would break.
  std::vector<DrawnPicture> drawn(book.pictures.size());
  ForEachParallel(drawn.size(), [&](size_t i) {
    const PictureRecipe& recipe = book.pictures[i];
    DrawnPicture& result = drawn[i];
    result.surface = DrawPicture(recipe, paths.sources, result.error);
    if (!result.surface) return;
    std::vector<unsigned char> png = EncodePng(result.surface.get());
    // A failed write leaves the surface set, so the caller has to test the error, not the surface.
    if (png.empty() || !WriteFileBytes(paths.out / (recipe.key + ".png"), png)) result.error = "cannot write it";
  });
  return drawn;
}

}  // namespace

Surface DrawPicture(const PictureRecipe& recipe, const fs::path& sources, std::string& error) {
  Surface surface = MakeSurface(recipe.width, recipe.height);
  if (!surface) {
    error = "cannot make a surface";
    return nullptr;
  }
  Context cr(cairo_create(surface.get()));
  // Later layers paint over earlier ones. Save and restore keep a transform or clip set by one
  // layer from reaching the next.
  for (const auto& layer : recipe.layers) {
    cairo_save(cr.get());
    bool drawn = DrawLayer(cr.get(), recipe, layer, sources, error);
    cairo_restore(cr.get());
    if (!drawn) return nullptr;
  }
  return surface;
}

bool BuildPictureSet(const PictureSetPaths& paths, std::string& error) {
  auto started = std::chrono::steady_clock::now();
  auto book = LoadPictureBook(paths.recipes, paths.palette, error);
  if (!book) return false;
  std::vector<DrawnPicture> drawn = DrawAll(*book, paths);
  json sprites = json::object();
  std::set<std::string> written;
  std::vector<LabelledPicture> sheet;
  // Going by index reports the first failure in recipe order, whichever worker finished first.
  // Returning from here leaves the old manifest in place, though pictures that succeeded are
  // already on disk.
  for (size_t i = 0; i < drawn.size(); ++i) {
    const PictureRecipe& recipe = book->pictures[i];
    if (!drawn[i].error.empty()) {
      error = "picture \"" + recipe.key + "\": " + drawn[i].error;
      return false;
    }
    sprites[recipe.key] = ManifestEntry(recipe);
    written.insert(recipe.key);
    // The sheet only borrows the surface, so drawn has to outlive the WriteContactSheet call.
    sheet.push_back({recipe.key, drawn[i].surface.get(), recipe.border});
  }
  fs::path manifestFile = paths.out / "sprites.json";
  RemoveStalePictures(manifestFile, written);
  if (!WriteManifest(manifestFile, sprites)) {
    error = "cannot write " + manifestFile.string();
    return false;
  }
  if (!paths.contactSheet.empty() && !WriteContactSheet(sheet, paths.contactSheet, error)) return false;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[artgen] %zu pictures written to %s in %.2f s\n", written.size(), paths.out.c_str(), seconds);
  return true;
}

}  // namespace artgen
