#pragma once
// Reading and writing the generator's files, with errors a build log can show.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

std::optional<std::string> ReadFileText(const std::filesystem::path& file);

// Parses the file as JSON into `out`; false with an error naming the file when it cannot.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

// Writes the bytes, making the file's folders first; false when that fails.
bool WriteFileBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes);

}  // namespace artgen
