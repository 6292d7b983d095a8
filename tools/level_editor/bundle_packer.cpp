/*
 * Turns scanned level sources into the levels and pictures of one bundle file. PackLevelFolder
 * checks each level, and PackedLevel then replaces its picture sources with entry names handed out
 * by a PicturePacker that is shared by the whole folder. The packer gets the bytes from
 * LoadPicture, names them by a hash of their content and keeps each distinct picture once.
 * Problems are gathered over all levels, and the bundle is written only at the end, when there are
 * none.
 */
#include "tools/level_editor/bundle_packer.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "puzzle/level_bundle.h"
#include "puzzle/text_file.h"
#include "puzzle/utf8_letters.h"
#include "puzzle/word_placement.h"
#include "tools/level_editor/level_checks.h"
#include "tools/artgen/picture_render.h"

namespace lex::editor {

namespace {

constexpr int kEmojiPicturePx = 512;
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Compares the eight signature bytes and nothing after them. The size test has to come first,
// because std::equal would read past the end of a shorter file.
bool IsPng(const std::vector<unsigned char>& bytes) {
  return bytes.size() > sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

// Entry name from the picture's content, so that equal pictures share one entry.
std::string PictureEntryName(const std::vector<unsigned char>& png) {
  // This is 64-bit FNV-1a: xor the byte, then multiply, wrapping at 64 bits. A change to the
  // constants or to the order of the two steps renames every entry.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : png) hash = (hash ^ byte) * 1099511628211ull;
  // The longest name is 9 characters of "pictures/", 16 hex digits and 4 of ".png": 29, or 30 with
  // the closing NUL.
  char name[40];
  std::snprintf(name, sizeof name, "pictures/%016llx.png", static_cast<unsigned long long>(hash));
  return name;
}

// Emoji are drawn on a transparent square; cards in the board's picture colours, laid out in the
// direction of their text.
std::vector<unsigned char> DrawPicture(const PictureSource& picture) {
  if (picture.kind == PictureSource::Kind::Emoji) return artgen::RenderEmojiPicture(picture.text, kEmojiPicturePx);
  artgen::CardStyle style;
  // The board's picture area is about 2.4 times as wide as it is high; a card of that shape
  // fills it instead of standing small in its middle.
  style.width = 1024;
  // 1024 / 430 is about 2.38, the shape described above; change both numbers together.
  style.height = 430;
  style.rightToLeft = HasHebrewLetters(picture.text);
  return artgen::RenderTextCard(picture.text, style);
}

// Collects the distinct pictures in the order they are first met. `entryOf` gives the index in
// `pictures` for each name, and indexes stay right when the vector grows, where pointers would
// not.
class PicturePacker {
 public:
  // The entry name of the picture, packing it when it is new; "" for no picture.
  std::optional<std::string> Add(const PictureSource& picture, const std::filesystem::path& levelDirectory,
                                 std::string& error) {
    // An empty name is a success and differs from nullopt, which means that the picture could not
    // be made.
    if (picture.kind == PictureSource::Kind::None) return std::string();
    std::optional<std::vector<unsigned char>> png = LoadPicture(picture, levelDirectory, error);
    if (!png) return std::nullopt;
    std::string name = PictureEntryName(*png);
    // emplace changes nothing when the name is known. For a new name the stored index is the size
    // before push_back, which is the place the picture is about to take.
    const auto [existing, added] = entryOf.emplace(name, pictures.size());
    if (added) {
      pictures.push_back({name, std::move(*png)});
    } else if (pictures[existing->second].png != *png) {
      // Equal names with different bytes mean a hash collision. Going on would give this level the
      // other picture, so packing fails instead.
      error = "two different pictures share the entry name " + name;
      return std::nullopt;
    }
    return name;
  }

  std::vector<BundlePicture> pictures;

 private:
  std::map<std::string, std::size_t> entryOf;
};

}  // namespace

std::optional<std::vector<unsigned char>> LoadPicture(const PictureSource& picture,
                                                      const std::filesystem::path& levelDirectory, std::string& error) {
  switch (picture.kind) {
    case PictureSource::Kind::None:
      // An error here, since the caller asked for bytes; PicturePacker::Add answers for this kind
      // before it calls.
      error = "no picture";
      return std::nullopt;
    case PictureSource::Kind::File: {
      const std::filesystem::path file = levelDirectory / picture.text;
      std::optional<std::string> bytes = ReadTextFile(file, error);
      if (!bytes) return std::nullopt;
      std::vector<unsigned char> png(bytes->begin(), bytes->end());
      if (!IsPng(png)) {
        error = file.string() + " is not a PNG picture";
        return std::nullopt;
      }
      return png;
    }
    case PictureSource::Kind::Emoji:
    case PictureSource::Kind::Card: {
      std::vector<unsigned char> png = DrawPicture(picture);
      // No bytes from the renderer counts as a failure to draw.
      if (png.empty()) {
        error = "could not draw the picture " + PictureDisplayName(picture) +
                (picture.kind == PictureSource::Kind::Emoji ? " (is it one emoji the emoji font has?)" : "");
        return std::nullopt;
      }
      return png;
    }
  }
  return std::nullopt;
}

namespace {

// The level as the bundle holds it, its pictures packed; nothing when a picture cannot be made
// (each problem goes to `errors`, after `where`).
std::optional<Level> PackedLevel(const FolderLevel& entry, PicturePacker& packer, const std::string& where,
                                 std::vector<std::string>& errors) {
  const LevelSource& source = entry.source;
  const std::filesystem::path directory = entry.file.parent_path();
  Level level = source.level;
  std::string error;
  // `errors` may already hold the problems of earlier levels, so only growth past this count tells
  // that this level failed.
  const std::size_t before = errors.size();
  // A failed picture yields "" so that the remaining pictures of the level are still tried and
  // reported; the size check below then discards the level.
  const auto add = [&](const PictureSource& picture) {
    std::optional<std::string> name = packer.Add(picture, directory, error);
    if (!name) errors.push_back(where + error);
    return name.value_or("");
  };
  level.levelImage = add(source.levelImage);
  if (source.levelImage.kind == PictureSource::Kind::Card) level.cardText = source.levelImage.text;
  // `level` began as a copy of the source level, so names it already carried would otherwise stand
  // before the packed ones.
  level.wordsearchImages.clear();
  for (const PictureSource& picture : source.wordsearchImages) level.wordsearchImages.push_back(add(picture));
  if (errors.size() != before) return std::nullopt;
  return level;
}

}  // namespace

// Carries on after a bad level so that one run reports the problems of the whole folder. `errors`
// must be empty on entry: a message already in it prevents the writing.
std::optional<PackSummary> PackLevelFolder(const LevelFolder& folder, const std::filesystem::path& bundleFile,
                                           std::vector<std::string>& errors) {
  PackSummary summary;
  PicturePacker packer;
  std::vector<Level> levels;
  for (const FolderLevel& entry : folder.levels) {
    const std::string where = entry.source.level.name + " (" + entry.file.string() + "): ";
    const std::vector<LevelProblem> problems =
        CheckLevel(entry.source, SetWordIndexes(entry.source.level), entry.file.parent_path());
    for (const LevelProblem& problem : problems) {
      if (problem.isError) errors.push_back(where + problem.text);
    }
    // Problems that are not errors do not keep a level out, and they are not reported here.
    if (HasErrors(problems)) continue;
    std::optional<Level> level = PackedLevel(entry, packer, where, errors);
    if (!level) continue;
    // The conditional picks the counter itself, which is then raised. VIP goes first, so a level
    // with both marks is counted once.
    ++(level->isVIP ? summary.vipLevels : level->isDailyLevel ? summary.dailyLevels : summary.mapLevels);
    levels.push_back(std::move(*level));
  }
  // Asked only when nothing else went wrong: if the one map level failed its checks, the count is
  // 0 as well, and this message would mislead.
  if (errors.empty() && summary.mapLevels == 0) {
    errors.push_back(folder.directory.string() + " holds no map levels: a bundle needs at least one");
  }
  if (!errors.empty()) return std::nullopt;
  std::string error;
  if (!WriteLevelBundle(bundleFile, levels, packer.pictures, error)) {
    errors.push_back(bundleFile.string() + ": " + error);
    return std::nullopt;
  }
  summary.pictures = static_cast<int>(packer.pictures.size());
  return summary;
}

}  // namespace lex::editor
