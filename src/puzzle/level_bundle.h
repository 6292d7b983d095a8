#pragma once
// The level content bundle (docs/bundle-format.md): a zip archive holding "index.json", the level
// records in map order, and the pictures they name as PNG entries. Opening a bundle reads and
// checks the whole index first, so a damaged bundle gives an error and never part of a catalogue.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/level.h"

namespace platform {
class ZipArchiveReader;
}

namespace lex {

inline constexpr const char* kBundleIndexEntry = "index.json";
inline constexpr int kBundleFormatVersion = 1;

// A picture to pack: its entry name in the bundle and its PNG bytes.
struct BundlePicture {
  std::string name;
  std::vector<unsigned char> png;
};

// Writes a bundle of `levels` (in map order) and `pictures`. Every picture a level names must be
// among `pictures`. The file is replaced only when the whole bundle is written.
bool WriteLevelBundle(const std::filesystem::path& file, const std::vector<Level>& levels,
                      const std::vector<BundlePicture>& pictures, std::string& error);

class LevelBundle {
 public:
  // Nothing, with `error`, when the archive is truncated or damaged, its index is missing or
  // malformed, or a level names a picture the bundle does not hold.
  static std::unique_ptr<LevelBundle> Open(const std::filesystem::path& file, std::string& error);
  static std::unique_ptr<LevelBundle> Open(std::vector<unsigned char> bytes, std::string& error);
  ~LevelBundle();

  // The level records in the bundle's order.
  const std::vector<Level>& Levels() const { return levels; }
  // A picture's PNG bytes by its entry name; nothing, with `error`, when it is missing or damaged.
  std::optional<std::vector<unsigned char>> ReadPicture(const std::string& name, std::string& error);
  // Reads every picture once, checking it against its checksum.
  bool VerifyPictures(std::string& error);

 private:
  LevelBundle(std::unique_ptr<platform::ZipArchiveReader> archive, std::vector<Level> levels);
  static std::unique_ptr<LevelBundle> FromArchive(std::unique_ptr<platform::ZipArchiveReader> archive,
                                                  std::string& error);

  std::unique_ptr<platform::ZipArchiveReader> archive;
  std::vector<Level> levels;
};

// "networklevels" + the edition's language digit (1 Hebrew, 2 English) + "_android", and
// "_debug" for the debug build's bundle.
std::string BundleName(int languageId, bool isDebugMode);

}  // namespace lex
