/*
 * Reads and writes zip archives through libzip. The open functions turn a libzip handle into a
 * reader, which indexes the names once and then serves entries by index; the create function gives
 * a writer that collects entries until Commit. Each object owns its handle and discards it on
 * destruction unless Commit has already closed it. Memory given to libzip is not copied, so the
 * objects also hold the byte buffers for as long as libzip may read them.
 */
#include <zip.h>

#include <list>
#include <unordered_map>

#include "platform/zip_archive.h"

namespace platform {

namespace {

// 2020-01-01 00:00 UTC: every entry carries it, so the archive depends on its entries only.
constexpr time_t kEntryTime = 1577836800;

// Turns the plain code that zip_open reports into text. The message belongs to the error object,
// so it is copied before zip_error_fini releases it.
std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Copies the message only; the error stays with its archive, file or caller.
std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

class LibzipReader final : public ZipArchiveReader {
 public:
  // Takes over the handle. An entry whose name can't be read is left out of both the list and the
  // index; should a name repeat, emplace keeps the first index.
  LibzipReader(zip_t* archive, std::vector<unsigned char> bytes) : archive(archive), bytes(std::move(bytes)) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
      if (name == nullptr) continue;
      names.emplace_back(name);
      indexOf.emplace(name, static_cast<zip_uint64_t>(i));
    }
  }
  // Nothing is to be written, so the handle is discarded. This runs before the members are
  // destroyed, while the bytes behind an in-memory archive still exist.
  ~LibzipReader() override { zip_discard(archive); }

  const std::vector<std::string>& EntryNames() const override { return names; }
  bool HasEntry(const std::string& name) const override { return indexOf.count(name) != 0; }

  std::optional<std::vector<unsigned char>> ReadEntry(const std::string& name, std::size_t maxBytes,
                                                      std::string& error) override {
    const auto found = indexOf.find(name);
    if (found == indexOf.end()) {
      error = "no entry " + name;
      return std::nullopt;
    }
    zip_stat_t stat;
    // The size field means something only when its valid bit is set.
    if (zip_stat_index(archive, found->second, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      error = "entry " + name + ": " + ErrorText(zip_get_error(archive));
      return std::nullopt;
    }
    // Tested before the buffer is allocated, so the limit also bounds memory. An entry of exactly
    // maxBytes passes.
    if (stat.size > maxBytes) {
      error = "entry " + name + " is too large (" + std::to_string(stat.size) + " bytes)";
      return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive, found->second, 0);
    if (file == nullptr) {
      error = "entry " + name + ": " + ErrorText(zip_get_error(archive));
      return std::nullopt;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(stat.size));
    std::size_t filled = 0;
    bool failed = false;
    // zip_fread may deliver less than was asked for, so reading goes on until the stated size is
    // reached. An end or error before that counts as damage; an empty entry skips the loop and
    // goes straight to the final check.
    while (filled < data.size()) {
      const zip_int64_t got = zip_fread(file, data.data() + filled, data.size() - filled);
      if (got <= 0) {
        failed = true;
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
    // One more read past the end lets the archive check the entry's checksum.
    unsigned char extra = 0;
    if (!failed && zip_fread(file, &extra, 1) != 0) failed = true;
    // The message has to be fetched before zip_fclose, which frees the file's error with it.
    if (failed) error = "entry " + name + " is damaged: " + ErrorText(zip_file_get_error(file));
    zip_fclose(file);
    if (failed) return std::nullopt;
    return data;
  }

 private:
  zip_t* archive;
  // The archive's bytes when it was opened from memory; libzip reads them in place.
  std::vector<unsigned char> bytes;
  std::vector<std::string> names;
  std::unordered_map<std::string, zip_uint64_t> indexOf;
};

// Holds the handle until Commit succeeds; a writer destroyed before that discards its entries and
// writes nothing.
class LibzipWriter final : public ZipArchiveWriter {
 public:
  explicit LibzipWriter(zip_t* archive) : archive(archive) {}
  ~LibzipWriter() override {
    if (archive != nullptr) zip_discard(archive);
  }

  bool AddEntry(const std::string& name, std::vector<unsigned char> data, bool compress, std::string& error) override {
    // libzip reads the bytes when the archive is written, so they stay here until then.
    const std::vector<unsigned char>& kept = entries.emplace_back(std::move(data));
    // The final 0 tells libzip not to free the buffer, which stays owned by the list.
    zip_source_t* source = zip_source_buffer(archive, kept.data(), kept.size(), 0);
    if (source == nullptr) {
      error = "entry " + name + ": " + ErrorText(zip_get_error(archive));
      return false;
    }
    // Without the overwrite flag, a name that is already in the archive makes this fail.
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it must be
      // freed here.
      zip_source_free(source);
      error = "entry " + name + ": " + ErrorText(zip_get_error(archive));
      return false;
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, entry, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_mtime(archive, entry, kEntryTime, 0) != 0) {
      error = "entry " + name + ": " + ErrorText(zip_get_error(archive));
      return false;
    }
    return true;
  }

  // zip_close does the actual reading, compressing and writing. After a failure the handle is
  // still open, so the destructor can discard it.
  bool Commit(std::string& error) override {
    if (zip_close(archive) != 0) {
      error = ErrorText(zip_get_error(archive));
      return false;
    }
    // zip_close has freed the handle; null keeps the destructor from discarding it again. Neither
    // AddEntry nor Commit may follow.
    archive = nullptr;
    return true;
  }

 private:
  zip_t* archive;
  std::list<std::vector<unsigned char>> entries;
};

}  // namespace

std::unique_ptr<ZipArchiveReader> OpenZipArchive(const std::filesystem::path& file, std::string& error) {
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    error = ErrorText(code);
    return nullptr;
  }
  // The bytes stay empty because libzip reads from the file itself.
  return std::make_unique<LibzipReader>(archive, std::vector<unsigned char>());
}

std::unique_ptr<ZipArchiveReader> OpenZipArchive(std::vector<unsigned char> bytes, std::string& error) {
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
  zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
  if (archive == nullptr) {
    error = ErrorText(&zipError);
    // Opening takes over the source only on success, so a failed open leaves it to be freed here.
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&zipError);
    return nullptr;
  }
  zip_error_fini(&zipError);
  // Moving a vector hands over its heap buffer without relocating it, so the address libzip was
  // given above stays valid inside the reader.
  return std::make_unique<LibzipReader>(archive, std::move(bytes));
}

std::unique_ptr<ZipArchiveWriter> CreateZipArchive(const std::filesystem::path& file, std::string& error) {
  int code = 0;
  // Truncating makes libzip ignore what an existing file holds; the file itself is replaced only
  // on close.
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    error = ErrorText(code);
    return nullptr;
  }
  return std::make_unique<LibzipWriter>(archive);
}

}  // namespace platform
