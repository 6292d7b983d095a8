/*
 * Turns a folder of level sources, or the shipped bundle, into levels the bot can play.
 * ReadLevelFolder collects the sources by level name, takes their order from the order file or
 * from the names themselves, and leaves it to the catalogue to sort them into lists. PlayOrder
 * flattens such a catalogue into one sequence. The first failure ends the reading: the result is
 * empty and `error` holds the reason.
 */
#include "desktop/autoplay/autoplay_levels.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "engine/runtime.h"
#include "puzzle/level_bundle.h"
#include "puzzle/level_controller.h"
#include "puzzle/level_source.h"
#include "puzzle/text_file.h"

namespace desktop::autoplay {

namespace {

namespace fs = std::filesystem;

constexpr const char* kOrderFile = "levels.json";

// Numbers start again at 1 for each list, because the bot sets the player's record in that list to
// number - 1.
void Append(std::vector<LevelToPlay>& order, LevelList list, const std::vector<lex::LevelPtr>& levels) {
  for (size_t i = 0; i < levels.size(); ++i) order.push_back({list, static_cast<int>(i) + 1, levels[i]});
}

// "Level_12" as ("Level_", 12): names of one stem in the order of their numbers.
std::pair<std::string, long> NameKey(const std::string& name) {
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  // Nine digits at most, so that std::stol cannot overflow even a 32-bit long; longer numbers
  // compare by their first nine digits.
  std::string number = name.substr(digits).substr(0, 9);
  // A name without trailing digits gets -1 and so sorts before the same stem with 0.
  return {name.substr(0, digits), number.empty() ? -1 : std::stol(number)};
}

// The names levels.json lists, or nothing when the folder has none.
std::optional<std::vector<std::string>> ListedOrder(const fs::path& folder, std::string& error) {
  std::error_code ignored;
  // An empty list is not a failure: it sends ReadLevelFolder to the order by name, while nullopt
  // stops it.
  if (!fs::exists(folder / kOrderFile, ignored)) return std::vector<std::string>{};
  std::optional<std::string> text = lex::ReadTextFile(folder / kOrderFile, error);
  if (!text) return std::nullopt;
  // With exceptions off, broken JSON comes back as a discarded value, which is no object and so
  // fails the check below like any wrong shape.
  nlohmann::json order = nlohmann::json::parse(*text, nullptr, false);
  const bool valid = order.is_object() && order.contains("levelsList") && order["levelsList"].is_array() &&
                     std::all_of(order["levelsList"].begin(), order["levelsList"].end(),
                                 [](const nlohmann::json& name) { return name.is_string(); });
  if (!valid) {
    error = (folder / kOrderFile).string() + ": not a levels file (an object whose \"levelsList\" is a list of texts)";
    return std::nullopt;
  }
  return order["levelsList"].get<std::vector<std::string>>();
}

// Every level source of the folder by its name.
std::optional<std::map<std::string, lex::Level>> ReadSources(const fs::path& folder, std::string& error) {
  std::map<std::string, lex::Level> byName;
  std::error_code problem;
  for (const auto& entry : fs::directory_iterator(folder, problem)) {
    const fs::path& file = entry.path();
    // The order file has the extension of a level source too, so it must be skipped by name or it
    // would be read as a level.
    if (!entry.is_regular_file() || file.extension() != ".json" || file.filename() == kOrderFile) continue;
    std::optional<lex::LevelSource> source = lex::ReadLevelSource(file, error);
    if (!source) return std::nullopt;
    // The board reads pictures from bundles only; these levels play with an empty picture area.
    source->level.levelImage.clear();
    for (std::string& picture : source->level.wordsearchImages) picture.clear();
    // Copied first, because the level is moved into the map below and the message still needs the
    // name. It is the level's own name, so two differently named files can clash.
    std::string name = source->level.name;
    if (!byName.emplace(name, std::move(source->level)).second) {
      error = file.string() + ": a second level named " + name;
      return std::nullopt;
    }
  }
  // A folder that cannot be opened yields an end iterator, so the loop above does not run and the
  // failure shows only here.
  if (problem) {
    error = "cannot read the folder " + folder.string() + ": " + problem.message();
    return std::nullopt;
  }
  return byName;
}

}  // namespace

const char* ListName(LevelList list) {
  switch (list) {
    case LevelList::Map: return "map";
    case LevelList::Daily: return "daily";
    case LevelList::VIP: return "vip";
  }
  return "map";
}

std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::vector<LevelToPlay> PlayOrder(const lex::LevelCatalogue& catalogue) {
  std::vector<LevelToPlay> order;
  Append(order, LevelList::Map, catalogue.levels);
  Append(order, LevelList::Daily, catalogue.dailyLevels);
  Append(order, LevelList::VIP, catalogue.vipLevels);
  return order;
}

std::optional<lex::LevelCatalogue> ReadLevelFolder(const fs::path& folder, std::string& error) {
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) {
    error = folder.string() + " is not a folder of levels";
    return std::nullopt;
  }
  std::optional<std::map<std::string, lex::Level>> byName = ReadSources(folder, error);
  // The order is read only once the sources are in, so an error from ReadSources is not
  // overwritten; either failure leaves `names` empty.
  std::optional<std::vector<std::string>> names = byName ? ListedOrder(folder, error) : std::nullopt;
  if (!names) return std::nullopt;
  // Reached without an order file and also when its list is empty.
  if (names->empty()) {
    for (const auto& [name, level] : *byName) names->push_back(name);
    // The names arrive in the map's alphabetical order, which the stable sort keeps for equal
    // keys: Level_02 and Level_2 both give ("Level_", 2), and Level_02 stays first.
    std::stable_sort(names->begin(), names->end(),
                     [](const std::string& a, const std::string& b) { return NameKey(a) < NameKey(b); });
  }
  std::vector<lex::Level> levels;
  for (const std::string& name : *names) {
    auto found = byName->find(name);
    if (found == byName->end()) {
      error = (folder / kOrderFile).string() + " lists " + name + ", but no level file of the folder has that name";
      return std::nullopt;
    }
    // A copy, not a move: a name listed twice is found again and gives the level twice.
    levels.push_back(found->second);
  }
  lex::LevelCatalogue catalogue;
  catalogue.AddBundleLevels(std::move(levels));
  if (catalogue.levels.empty() && catalogue.dailyLevels.empty() && catalogue.vipLevels.empty()) {
    error = folder.string() + " holds no level with words";
    return std::nullopt;
  }
  return catalogue;
}

std::shared_ptr<lex::LevelBundle> OpenShippedBundle(std::string& error) {
  engine::Runtime* runtime = engine::Runtime::Current();
  const std::string entry = "server-seed/storage/AssetBundles/" + lex::LevelController::EditionBundleName();
  // Without a running game the path stays empty, which is reported like a missing bundle.
  std::string file = runtime ? runtime->Assets().Resolve(entry) : "";
  if (file.empty()) {
    error = "no shipped level bundle " + entry + " in the content folders";
    return nullptr;
  }
  std::shared_ptr<lex::LevelBundle> bundle = lex::LevelBundle::Open(file, error);
  if (!bundle) error = file + ": " + error;
  return bundle;
}

}  // namespace desktop::autoplay
