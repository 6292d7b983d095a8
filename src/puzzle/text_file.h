#pragma once
// Whole-file reads and writes for authoring files. A write goes to a temporary file next to the
// target and is renamed over it, so a failed write leaves the old file as it was.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lex {

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& error);
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string& error);

}  // namespace lex
