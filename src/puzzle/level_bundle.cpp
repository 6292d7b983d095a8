/*
 * Packs levels and their pictures into one zip archive and opens such an archive again. Writing
 * checks the picture names first, then adds the JSON index, then the pictures, and commits at the
 * end. Both ways of opening meet in one routine that reads the index, parses each level and
 * confirms that the named pictures are present before an object exists. Picture bytes are read
 * later, on request, through the archive the object owns.
 */
#include "puzzle/level_bundle.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/zip_archive.h"
#include "puzzle/level_source.h"

namespace lex {

namespace {

// Written into each index and compared on reading, so changing it makes existing bundles
// unreadable.
constexpr const char* kFormatName = "lexicarta-levels";
// Generous bounds that a damaged or hostile archive cannot make us allocate past.
constexpr std::size_t kMaxIndexBytes = 64u << 20;
// The limits apply to one entry at a time: 32u << 20 is 33,554,432 bytes for a picture, and the
// index may take twice that.
constexpr std::size_t kMaxPictureBytes = 32u << 20;

// Every picture name a level refers to.
std::vector<std::string> PictureNames(const Level& level) {
  // Empty names are skipped because they mean no picture. A name used twice is listed twice, which
  // does no harm to the presence checks made with this list.
  std::vector<std::string> names;
  if (!level.levelImage.empty()) names.push_back(level.levelImage);
  for (const std::string& name : level.wordsearchImages) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::optional<std::vector<Level>> ParseIndex(const std::vector<unsigned char>& bytes, std::string& error) {
  // The final `false` turns parse exceptions off, so malformed text comes back as a discarded
  // value. The object test that follows must precede `value()`, which throws on anything but an
  // object.
  const nlohmann::json index = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (index.is_discarded() || !index.is_object()) {
    error = std::string(kBundleIndexEntry) + " is not valid JSON";
    return std::nullopt;
  }
  if (index.value("format", std::string()) != kFormatName) {
    error = std::string(kBundleIndexEntry) + " is not a level index";
    return std::nullopt;
  }
  const auto version = index.find("version");
  // The type is tested before the number is read. With a supported version of 1, an index marked 2
  // is refused.
  if (version == index.end() || !version->is_number_integer() || version->get<int>() > kBundleFormatVersion) {
    error = "bundle format version is missing or newer than " + std::to_string(kBundleFormatVersion);
    return std::nullopt;
  }
  const auto records = index.find("levels");
  if (records == index.end() || !records->is_array()) {
    error = std::string(kBundleIndexEntry) + " has no list of levels";
    return std::nullopt;
  }
  std::vector<Level> levels(records->size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (!LevelFromRecord((*records)[i], levels[i], error)) {
      // The level's place is put before the reason LevelFromRecord gave, counted from 1: a failure
      // at `i` = 2 reads "level 3: ...". One bad record rejects the whole list.
      error = "level " + std::to_string(i + 1) + ": " + error;
      return std::nullopt;
    }
  }
  return levels;
}

}  // namespace

// BundleName(1, true) gives "networklevels1_android_debug".
std::string BundleName(int languageId, bool isDebugMode) {
  return "networklevels" + std::to_string(languageId) + "_android" + (isDebugMode ? "_debug" : "");
}

bool WriteLevelBundle(const std::filesystem::path& file, const std::vector<Level>& levels,
                      const std::vector<BundlePicture>& pictures, std::string& error) {
  std::set<std::string> pictureNames;
  for (const BundlePicture& picture : pictures) {
    // The index entry's own name is refused along with duplicates, since a picture under it would
    // clash with the index in the archive.
    if (picture.name == kBundleIndexEntry || !pictureNames.insert(picture.name).second) {
      error = "picture name " + picture.name + " is used twice";
      return false;
    }
  }
  // The ordered JSON type keeps keys in insertion order, so the format and version come before the
  // long list of levels.
  nlohmann::ordered_json index = {{"format", kFormatName}, {"version", kBundleFormatVersion}, {"levels", nlohmann::ordered_json::array()}};
  for (const Level& level : levels) {
    for (const std::string& name : PictureNames(level)) {
      if (pictureNames.count(name) == 0) {
        error = "level " + level.name + " names picture " + name + ", which is not packed";
        return false;
      }
    }
    index["levels"].push_back(LevelRecord(level));
  }

  // The archive is created only after the names have been checked, so a wrong set of pictures
  // fails without touching `file`.
  std::unique_ptr<platform::ZipArchiveWriter> archive = platform::CreateZipArchive(file, error);
  if (!archive) return false;
  const std::string indexText = index.dump();
  if (!archive->AddEntry(kBundleIndexEntry, std::vector<unsigned char>(indexText.begin(), indexText.end()), true, error)) {
    return false;
  }
  // PNG data is compressed already: stored as it is, it reads faster.
  for (const BundlePicture& picture : pictures) {
    if (!archive->AddEntry(picture.name, picture.png, false, error)) return false;
  }
  // Each failure above returns before this call, which is what puts the finished bundle in place.
  return archive->Commit(error);
}

LevelBundle::LevelBundle(std::unique_ptr<platform::ZipArchiveReader> archive, std::vector<Level> levels)
    : archive(std::move(archive)), levels(std::move(levels)) {}

// Defined here because the header only declares ZipArchiveReader, and destroying the unique_ptr
// needs the complete type.
LevelBundle::~LevelBundle() = default;

std::unique_ptr<LevelBundle> LevelBundle::Open(const std::filesystem::path& file, std::string& error) {
  std::unique_ptr<platform::ZipArchiveReader> archive = platform::OpenZipArchive(file, error);
  if (!archive) error = "not a level bundle: " + error;
  return archive ? FromArchive(std::move(archive), error) : nullptr;
}

std::unique_ptr<LevelBundle> LevelBundle::Open(std::vector<unsigned char> bytes, std::string& error) {
  std::unique_ptr<platform::ZipArchiveReader> archive = platform::OpenZipArchive(std::move(bytes), error);
  if (!archive) error = "not a level bundle: " + error;
  return archive ? FromArchive(std::move(archive), error) : nullptr;
}

std::unique_ptr<LevelBundle> LevelBundle::FromArchive(std::unique_ptr<platform::ZipArchiveReader> archive,
                                                      std::string& error) {
  std::optional<std::vector<unsigned char>> indexBytes = archive->ReadEntry(kBundleIndexEntry, kMaxIndexBytes, error);
  if (!indexBytes) {
    error = "not a level bundle: " + error;
    return nullptr;
  }
  std::optional<std::vector<Level>> levels = ParseIndex(*indexBytes, error);
  if (!levels) return nullptr;
  // Only presence is checked here; the bytes of a picture are first read by ReadPicture.
  for (const Level& level : *levels) {
    for (const std::string& name : PictureNames(level)) {
      if (name == kBundleIndexEntry || !archive->HasEntry(name)) {
        error = "level " + level.name + " names picture " + name + ", which the bundle does not hold";
        return nullptr;
      }
    }
  }
  // The constructor is private, so `std::make_unique` could not call it.
  return std::unique_ptr<LevelBundle>(new LevelBundle(std::move(archive), std::move(*levels)));
}

std::optional<std::vector<unsigned char>> LevelBundle::ReadPicture(const std::string& name, std::string& error) {
  if (name == kBundleIndexEntry) {
    error = "no picture " + name;
    return std::nullopt;
  }
  return archive->ReadEntry(name, kMaxPictureBytes, error);
}

bool LevelBundle::VerifyPictures(std::string& error) {
  // Goes through the archive's entries and not the levels' names, so a picture that no level uses
  // is checked too. The first failure ends the loop and leaves its reason in `error`.
  for (const std::string& name : archive->EntryNames()) {
    if (name != kBundleIndexEntry && !ReadPicture(name, error)) return false;
  }
  return true;
}

}  // namespace lex
