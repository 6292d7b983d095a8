/*
 * Moves whole files between disk and memory for the generator: text in, parsed JSON in, bytes out.
 * JSON reading is built on text reading and turns an unreadable file and an unparsable one alike
 * into a line of error text.
 */
#include "tools/artgen/file_io.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace artgen {

std::optional<std::string> ReadFileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
  auto text = ReadFileText(file);
  if (!text) {
    error = "cannot read " + file.string();
    return false;
  }
  // Malformed text, an empty file included, makes the parser throw; `out` then keeps its old
  // value.
  try {
    out = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    error = file.string() + ": " + e.what();
    return false;
  }
  return true;
}

bool WriteFileBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  // A folder that could not be made needs no report here, since opening the file in it then fails.
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace artgen
