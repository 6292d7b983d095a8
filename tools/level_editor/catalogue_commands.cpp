// lexicarta-editor catalogue ... DIR: the catalogue tool on a folder of level sources.
#include <algorithm>
#include <set>

#include "puzzle/editor_log.h"
#include "puzzle/level_catalogue.h"
#include "tools/level_editor/command_args.h"
#include "tools/level_editor/editor_commands.h"
#include "tools/level_editor/level_editor.h"
#include "tools/level_editor/level_folder.h"

namespace lex::editor {

namespace {

constexpr const char* kCatalogueUsage = "catalogue sort|print|types|info|coins DIR [--until N]";

// Copies the names, so the list stays as it was when the catalogue is sorted afterwards.
std::vector<std::string> Names(const std::vector<LevelPtr>& levels) {
  std::vector<std::string> names;
  for (const LevelPtr& level : levels) names.push_back(level->name);
  return names;
}

// Sorts the map levels and writes the new order into the folder's levels file: the map levels,
// then the daily and the VIP levels as they were. Levels the sort leaves out are named.
int Sort(LevelCatalogue& catalogue, const LevelFolder& folder, std::ostream& out, std::ostream& err) {
  // Taken before the sort, which may drop levels from the catalogue; comparing it with the order
  // afterwards shows which ones.
  const std::vector<std::string> before = Names(catalogue.levels);
  StreamLog log(out, err);
  catalogue.SortLevelsByScore(log);

  std::vector<std::string> order = Names(catalogue.levels);
  // Built while `order` holds the map levels alone. After the daily and VIP names are appended, a
  // dropped map level could hide behind one of them.
  const std::set<std::string> kept(order.begin(), order.end());
  for (const std::string& name : before) {
    if (kept.count(name) == 0) err << "left out of the map order: " << name << "\n";
  }
  // The levels file holds one list for all three groups, so leaving these out would drop them from
  // the order that is written.
  for (const auto* list : {&catalogue.dailyLevels, &catalogue.vipLevels}) {
    for (const std::string& name : Names(*list)) order.push_back(name);
  }
  LevelEditor editor(folder.directory / kOrderFileName, std::move(order), log);
  // The order reaches the file only through this call, and its result decides the exit code.
  return editor.ModifyLevelsJsonFile() ? kExitOk : kExitFailed;
}

}  // namespace

// Settles the action and its options before it reads the folder, then fills a catalogue from the
// folder's levels and runs one action on it. Only sort writes a file; the other actions report
// through the log.
int RunCatalogueCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<CommandArgs> args = ParseCommandArgs(words, {"until"}, error);
  if (!args) return UsageError(err, error, kCatalogueUsage);
  if (args->positional.size() != 2) return UsageError(err, "catalogue takes an action and a DIR", kCatalogueUsage);
  const std::string& action = args->positional[0];
  // A new action has to be added here and to the chain below, whose last else takes whatever is
  // left as coins.
  const bool known = action == "sort" || action == "print" || action == "types" || action == "info" || action == "coins";
  if (!known) return UsageError(err, "unknown catalogue action " + action, kCatalogueUsage);
  // The parser knows --until for every action, so the others have to refuse it here.
  if (action != "coins" && args->Option("until")) return UsageError(err, "only coins takes --until", kCatalogueUsage);

  std::optional<LevelFolder> folder = LoadLevelFolder(args->positional[1], error);
  if (!folder) return UsageError(err, error, kCatalogueUsage);
  for (const std::string& warning : folder->warnings) err << warning << "\n";
  LevelCatalogue catalogue;
  std::vector<Level> levels;
  // The levels are copied, which leaves the folder whole for Sort; the copies are then moved into
  // the catalogue.
  for (const FolderLevel& level : folder->levels) levels.push_back(level.source.level);
  catalogue.AddBundleLevels(std::move(levels));

  StreamLog log(out, err);
  if (action == "sort") return Sort(catalogue, *folder, out, err);
  if (action == "print") {
    catalogue.PrintLevels(log);
  } else if (action == "types") {
    catalogue.PrintLevelsTypes(log);
  } else if (action == "info") {
    catalogue.PrintLevelsInfo(log);
  } else {
    // Without --until the sum covers all map levels. The count has to be set before
    // CalculateTotalCoins runs.
    catalogue.calculateTotalCoinsUntilLevel = static_cast<int>(catalogue.levels.size());
    if (const std::optional<std::string> until = args->Option("until")) {
      // The upper bound keeps the number well inside an int, so the cast below loses nothing.
      const std::optional<long long> count = ParseWholeNumber(*until, 0, 1000000);
      if (!count) return UsageError(err, "--until is a whole number of levels", kCatalogueUsage);
      catalogue.calculateTotalCoinsUntilLevel = static_cast<int>(*count);
    }
    catalogue.CalculateTotalCoins(log);
  }
  return kExitOk;
}

}  // namespace lex::editor
