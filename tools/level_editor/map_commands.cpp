// lexicarta-editor map simulate: lays the world map's nodes along its path as the design tool does
// (PathCreator.SimulateLevels) and reports how many levels each island gets for a catalogue.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "app/game_components.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/template.h"
#include "map/path_creator.h"
#include "puzzle/level_catalogue.h"
#include "tools/level_editor/command_args.h"
#include "tools/level_editor/editor_commands.h"
#include "tools/level_editor/level_folder.h"

namespace lex::editor {

namespace {

constexpr const char* kMapUsage = "map simulate [--levels N | --edition he|en] [--content DIR]...";

// The map levels of an edition as the build ships them.
std::optional<int> ShippedLevels(const std::filesystem::path& content, const std::string& edition, std::string& error) {
  std::optional<LevelFolder> folder = LoadLevelFolder(content / "levels" / edition, error);
  if (!folder) return std::nullopt;
  LevelCatalogue catalogue;
  std::vector<Level> levels;
  for (const FolderLevel& level : folder->levels) levels.push_back(level.source.level);
  // The levels pass through the catalogue and are counted there, so the result is what the
  // catalogue holds after the call, not the number of files in the folder.
  catalogue.AddBundleLevels(std::move(levels));
  return static_cast<int>(catalogue.levels.size());
}

// The world template on a runtime of its own, awake; nothing when the content does not load it.
PathCreator* LoadWorld(engine::Runtime& runtime, const std::vector<std::string>& folders, std::string& error) {
  // Roots are added in the order given, and the first that fails ends the load with its error.
  for (const std::string& folder : folders)
    if (!runtime.Assets().AddRoot(folder, &error)) return nullptr;
  RegisterGameComponents(runtime.Registry());
  engine::Template world = runtime.Scenes().Loader().GetTemplate("map/world", &error);
  if (!world) return nullptr;
  engine::SceneObject* maps = engine::Instantiate(world, nullptr);
  // The path builder is reached through the static PathCreator::instance, which is read only after
  // the world is active and one frame of a sixtieth of a second has run. If it is still empty, the
  // error is set and the null pointer returned tells the caller.
  maps->SetActive(true);
  runtime.AdvanceFrame(1.0 / 60);
  if (!PathCreator::instance) error = "the world has no path builder";
  return PathCreator::instance.get();
}

// Needs SimulateLevels to have run on the map, because the children of tempLevels are counted as
// the path's capacity.
void Report(PathCreator& map, int levels, std::ostream& out) {
  const int capacity = static_cast<int>(map.tempLevels->ChildCount());
  out << "path: " << capacity << " nodes, one every " << map.NodeHeight() + 0.3f << " units\n";
  out << "levels: " << levels << "\n";
  std::set<int> filed;
  for (const auto& [island, numbers] : map.SimulateIslands(levels)) {
    // front() and back() need a non-empty list of numbers. The range shows only the two ends, so a
    // gap inside it can be seen only by comparing it with the count.
    char line[128];
    std::snprintf(line, sizeof line, "%-16s %4d to %4d  %3zu levels\n", island.c_str(), numbers.front(), numbers.back(),
                  numbers.size());
    out << line;
    filed.insert(numbers.begin(), numbers.end());
  }
  std::string sea;
  // Lists the levels that have a node but that no island claimed. With 12 levels, 10 nodes and
  // islands holding 1 to 4 and 6 to 10, the loop stops at 10 and reports 5; levels 11 and 12 are
  // left to the caller's message.
  for (int level = 1; level <= std::min(levels, capacity); ++level)
    if (!filed.count(level)) sea += " " + std::to_string(level);
  out << "on the sea:" << (sea.empty() ? " none" : sea) << "\n";
  if (levels < capacity) out << "unused: " << capacity - levels << " nodes past level " << levels << "\n";
}

}  // namespace

int RunMapCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::string error;
  std::vector<std::string> folders;
  std::vector<std::string> rest;
  // --content may be repeated, so its folders are taken out here in order before the other words
  // are parsed. A last --content with no value after it stays in rest for ParseCommandArgs to
  // judge.
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--content" && i + 1 < words.size()) folders.push_back(words[++i]);
    else rest.push_back(words[i]);
  }
  const std::optional<CommandArgs> args = ParseCommandArgs(rest, {"levels", "edition"}, error);
  if (!args) return UsageError(err, error, kMapUsage);
  if (args->positional != std::vector<std::string>{"simulate"}) return UsageError(err, "map takes simulate", kMapUsage);
  if (folders.empty()) folders = {LEXICARTA_CONTENT_DIR, LEXICARTA_GENERATED_DIR};

  int levels = 0;
  if (const std::optional<std::string> count = args->Option("levels")) {
    const std::optional<long long> parsed = ParseWholeNumber(*count, 0, 100000);
    if (!parsed || args->Option("edition")) return UsageError(err, "--levels is a whole number, alone", kMapUsage);
    levels = static_cast<int>(*parsed);
  } else {
    const std::string edition = args->Option("edition").value_or("he");
    if (edition != "he" && edition != "en") return UsageError(err, "--edition is he or en", kMapUsage);
    // Only the first folder is searched for levels/he or levels/en, so the order of the --content
    // options matters here.
    std::optional<int> shipped = ShippedLevels(folders.front(), edition, error);
    if (!shipped) return UsageError(err, error, kMapUsage);
    levels = *shipped;
  }

  // The runtime must outlive every use of map, which is a plain pointer into the world loaded on
  // it.
  engine::Runtime runtime;
  PathCreator* map = LoadWorld(runtime, folders, error);
  if (!map) return UsageError(err, "the world map did not load: " + error, kMapUsage);
  map->SimulateLevels();
  Report(*map, levels, out);
  const int capacity = static_cast<int>(map->tempLevels->ChildCount());
  // Too many levels is a failure, but only after the full report is out. With 40 nodes, 40 levels
  // succeed, while 45 name levels 41 to 45 on err and give the failed exit code.
  if (levels <= capacity) return kExitOk;
  err << "levels " << capacity + 1 << " to " << levels << " have no node of their own: the path's last node carries them\n";
  return kExitFailed;
}

}  // namespace lex::editor
