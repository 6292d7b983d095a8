/*
 * Reads a file whole as raw bytes and replaces a file by way of a temporary one, reporting failure
 * through both the return value and the error text, which is left alone on success.
 */
#include "puzzle/text_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace lex {

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored)) {
    error = "cannot read " + file.string() + ": it is a folder, not a file";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  // An empty file copies no characters, which sets failbit on contents but not badbit on in, so it
  // comes back as an empty string.
  if (in.bad()) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  return std::move(contents).str();
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string& error) {
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    // This scope closes the stream before the rename, and the flush brings out write errors while
    // the state can still be checked.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    if (!out) {
      error = "cannot write " + temporary.string();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code renameError;
  std::filesystem::rename(temporary, file, renameError);
  if (renameError) {
    error = "cannot replace " + file.string() + ": " + renameError.message();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace lex
