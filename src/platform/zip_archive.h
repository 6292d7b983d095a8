#pragma once
// Zip archives: reading entries of an archive on disk or in memory (checked against their
// checksums), and writing a new archive that replaces its file only when complete.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ZipArchiveReader {
 public:
  virtual ~ZipArchiveReader() = default;

  // Entry names in the archive's own order.
  virtual const std::vector<std::string>& EntryNames() const = 0;
  virtual bool HasEntry(const std::string& name) const = 0;
  // The entry's bytes; nothing, with `error`, when it is missing, larger than `maxBytes`, or damaged.
  virtual std::optional<std::vector<unsigned char>> ReadEntry(const std::string& name, std::size_t maxBytes,
                                                              std::string& error) = 0;
};

class ZipArchiveWriter {
 public:
  virtual ~ZipArchiveWriter() = default;

  // Adds an entry. `compress` false stores it as it is (for data that is compressed already).
  virtual bool AddEntry(const std::string& name, std::vector<unsigned char> bytes, bool compress,
                        std::string& error) = 0;
  // Writes the archive. Until this succeeds the file on disk is left as it was.
  virtual bool Commit(std::string& error) = 0;
};

// Nothing, with `error`, when the file is missing, not a zip archive, truncated or inconsistent.
std::unique_ptr<ZipArchiveReader> OpenZipArchive(const std::filesystem::path& file, std::string& error);
std::unique_ptr<ZipArchiveReader> OpenZipArchive(std::vector<unsigned char> bytes, std::string& error);
// Entries get a fixed time stamp, so that the same entries always give the same archive.
std::unique_ptr<ZipArchiveWriter> CreateZipArchive(const std::filesystem::path& file, std::string& error);

}  // namespace platform
