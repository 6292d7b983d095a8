// The game's layers, read from src/layers.txt, against the includes of every source file: a
// file includes its own folder and the folders of the lines above, and an outside library's
// headers only where that library is linked. Each failure names the file, the include and the
// rule, so the build's "file not found" can be told from a missing header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(LEXICARTA_SOURCE_DIR) / "src";

// Folder -> its line in the layer file (0 is the lowest).
std::map<std::string, int> ReadLayers() {
  std::map<std::string, int> rank;
  std::ifstream file(kSource / "layers.txt");
  std::string line;
  int tier = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream folders(line);
    for (std::string folder; folders >> folder;) rank[folder] = tier;
    ++tier;
  }
  return rank;
}

// The folders of the lines below `tier`, lowest first.
std::string FoldersBelow(const std::map<std::string, int>& rank, int tier) {
  std::string list;
  for (int t = 0; t < tier; ++t)
    for (const auto& [folder, folderTier] : rank)
      if (folderTier == t) list += (list.empty() ? "" : ", ") + folder;
  return list.empty() ? "none" : list;
}

struct Include {
  std::string file;  // relative to src/
  int line;
  std::string text;  // what stands between the quotes or angle brackets
  bool angled;
};

std::vector<Include> IncludesOf(const std::string& folder) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path());
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
      std::smatch match;
      if (std::regex_search(line, match, include))
        found.push_back({fs::relative(entry.path(), kSource).string(), number, match[2], match[1] == "<"});
    }
  }
  return found;
}

// The outside libraries whose headers the game names, and the one folder that may name each.
const std::vector<std::pair<std::regex, std::string>>& OutsideHeaders() {
  static const std::vector<std::pair<std::regex, std::string>> headers = {
      {std::regex("^SDL"), "desktop"},        {std::regex("^(fribidi|hb)"), "desktop"},
      {std::regex("^png\\.h$"), "desktop"},   {std::regex("^curl/"), "platform"},
      {std::regex("^sodium"), "platform"},    {std::regex("^pugixml"), "platform"},
      {std::regex("^zip\\.h$"), "platform"},  {std::regex("^box2d/"), "platform"},
      {std::regex("^(sqlite3|pqxx|libpq)"), "server (outside src)"},
  };
  return headers;
}

TEST(Layering, EveryFolderOfTheGameHasItsLayerAndEveryLayerItsFolder) {
  const std::map<std::string, int> rank = ReadLayers();
  ASSERT_FALSE(rank.empty()) << "src/layers.txt lists no folder";
  for (const auto& entry : fs::directory_iterator(kSource))
    if (entry.is_directory())
      EXPECT_TRUE(rank.count(entry.path().filename().string()))
          << "src/" << entry.path().filename().string()
          << "/ is not in src/layers.txt: add it on the line of its layer";
  for (const auto& [folder, tier] : rank)
    EXPECT_TRUE(fs::is_directory(kSource / folder)) << "src/layers.txt names " << folder << ", which has no folder";
}

TEST(Layering, NoFileIncludesItsOwnLayerOrOneAbove) {
  const std::map<std::string, int> rank = ReadLayers();
  for (const auto& [folder, tier] : rank) {
    if (!fs::is_directory(kSource / folder)) continue;
    for (const Include& include : IncludesOf(folder)) {
      if (include.angled) continue;
      const std::string target = include.text.substr(0, include.text.find('/'));
      auto layer = rank.find(target);
      if (target == folder || layer == rank.end() || layer->second < tier) continue;
      ADD_FAILURE() << "src/" << include.file << ":" << include.line << " includes \"" << include.text << "\": "
                    << folder << (layer->second == tier ? " and " + target + " are peers" : " lies below " + target)
                    << ", so " << folder << " may include only " << FoldersBelow(rank, tier)
                    << ". Send the news up by an event that " << target << " hears instead.";
    }
  }
}

TEST(Layering, OutsideLibrariesAreNamedOnlyWhereTheyAreLinked) {
  for (const auto& [folder, tier] : ReadLayers()) {
    if (!fs::is_directory(kSource / folder)) continue;
    for (const Include& include : IncludesOf(folder)) {
      if (!include.angled) continue;
      for (const auto& [header, owner] : OutsideHeaders())
        if (std::regex_search(include.text, header) && owner != folder)
          ADD_FAILURE() << "src/" << include.file << ":" << include.line << " includes <" << include.text
                        << ">, which only " << owner << " may name; reach it through a platform interface.";
    }
  }
}

}  // namespace
