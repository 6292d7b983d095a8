/*
 * Builds a folder's levels in map order. ScanLevelFolder collects the JSON files, reads each into
 * a map keyed by level name, gets the order from MapOrder and then picks the levels out of the map
 * in that order. Problems are gathered as messages along the way and do not stop the scan.
 * LoadLevelFolder runs the same scan but refuses the folder if it left any error.
 */
#include "tools/level_editor/level_folder.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "tools/level_editor/level_editor.h"

namespace lex::editor {

namespace {

// The cast matters because std::isdigit is undefined for negative values, which bytes of non-ASCII
// text can have where char is signed.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t endA = i;
      std::size_t endB = j;
      while (endA < a.size() && IsDigit(a[endA])) ++endA;
      while (endB < b.size() && IsDigit(b[endB])) ++endB;
      // Compare the numbers by value: without leading zeros, the longer one is larger.
      std::string numberA = a.substr(i, endA - i);
      std::string numberB = b.substr(j, endB - j);
      // For a run of zeros only, find_first_not_of gives npos, and the minimum then keeps one
      // digit: "000" becomes "0", "007" becomes "7". Comparing digits as text means long numbers
      // cannot overflow.
      numberA.erase(0, std::min(numberA.find_first_not_of('0'), numberA.size() - 1));
      numberB.erase(0, std::min(numberB.find_first_not_of('0'), numberB.size() - 1));
      if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
      // Equal lengths make text order the same as number order.
      if (numberA != numberB) return numberA < numberB;
      i = endA;
      j = endB;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name has run out here, so the one with nothing left comes first. Names that differ only in
  // leading zeros, such as "a01" and "a1", compare as equal.
  return a.size() - i < b.size() - j;
}

namespace {

std::vector<std::filesystem::path> LevelFiles(const std::filesystem::path& directory, std::vector<std::string>& errors) {
  std::vector<std::filesystem::path> files;
  std::error_code problem;
  if (!std::filesystem::is_directory(directory, problem)) {
    errors.push_back(directory.string() + " is not a folder");
    return files;
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory, problem)) {
    const auto& path = entry.path();
    if (entry.is_regular_file() && path.extension() == ".json" && path.filename() != kOrderFileName) {
      files.push_back(path);
    }
  }
  if (problem) errors.push_back("cannot list " + directory.string() + ": " + problem.message());
  // Directory iteration has no set order; sorting fixes which of two files with the same level
  // name is read first and so kept.
  std::sort(files.begin(), files.end());
  return files;
}

// The map order: the order file's list, or every name in natural order without one.
std::vector<std::string> MapOrder(const std::filesystem::path& directory, const std::map<std::string, FolderLevel>& byName,
                                  std::vector<std::string>& errors) {
  std::vector<std::string> order;
  const std::filesystem::path orderFile = directory / kOrderFileName;
  std::error_code problem;
  if (std::filesystem::exists(orderFile, problem)) {
    std::string error;
    std::optional<LevelsObject> listed = ReadLevelsFile(orderFile, error);
    if (listed) return std::move(listed->levelsList);
    // An unreadable order file is reported, then the names are ordered as if it were absent.
    errors.push_back(error);
  }
  for (const auto& entry : byName) order.push_back(entry.first);
  std::sort(order.begin(), order.end(), NaturalLess);
  return order;
}

}  // namespace

LevelFolder ScanLevelFolder(const std::filesystem::path& directory) {
  LevelFolder folder;
  folder.directory = directory;
  std::map<std::string, FolderLevel> byName;
  for (const auto& file : LevelFiles(directory, folder.errors)) {
    std::string error;
    std::optional<LevelSource> source = ReadLevelSource(file, error);
    if (!source) {
      folder.errors.push_back(error);
      continue;
    }
    // Copied out first, because the next statement moves the source away.
    const std::string name = source->level.name;
    const auto [existing, added] = byName.emplace(name, FolderLevel{file, std::move(*source)});
    if (!added) folder.errors.push_back(file.string() + " and " + existing->second.file.string() + " are both named " + name);
  }

  const std::filesystem::path orderFile = directory / kOrderFileName;
  std::set<std::string> placed;
  for (const std::string& name : MapOrder(directory, byName, folder.errors)) {
    const auto found = byName.find(name);
    if (found == byName.end()) {
      folder.errors.push_back(orderFile.string() + " lists " + name + ", but no level file in the folder has that name");
    } else if (!placed.insert(name).second) {
      folder.errors.push_back(orderFile.string() + " lists " + name + " twice");
    } else {
      // Copied, not moved: the loop below still reads the map's entries for its warnings.
      folder.levels.push_back(found->second);
    }
  }
  for (const auto& [name, level] : byName) {
    if (placed.count(name) == 0) {
      folder.warnings.push_back(level.file.filename().string() + " (" + name + ") is not listed in " +
                                std::string(kOrderFileName) + " and is left out");
    }
  }
  return folder;
}

std::optional<LevelFolder> LoadLevelFolder(const std::filesystem::path& directory, std::string& error) {
  LevelFolder folder = ScanLevelFolder(directory);
  // Warnings do not fail the load; they stay in the returned folder. Of several errors, the caller
  // gets the first one noted.
  if (folder.errors.empty()) return folder;
  error = folder.errors.front();
  return std::nullopt;
}

}  // namespace lex::editor
