// lexicarta-editor bundle pack|list: writing a content bundle from a level folder and listing one.
#include "puzzle/level_bundle.h"
#include "tools/level_editor/bundle_packer.h"
#include "tools/level_editor/command_args.h"
#include "tools/level_editor/editor_commands.h"

namespace lex::editor {

namespace {

// Shown with every usage error of both actions, so it has to name each action that
// RunBundleCommand accepts.
constexpr const char* kBundleUsage = "bundle pack DIR --out FILE | bundle list FILE";

// The action word itself is positional[0], so "pack DIR" makes two positional words. Input that
// cannot be used, such as a level file that does not read, answers kExitUsage; a folder that reads
// but does not pack answers kExitFailed.
int Pack(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> bundleFile = args.Option("out");
  if (args.positional.size() != 2 || !bundleFile) return UsageError(err, "bundle pack takes DIR and --out FILE", kBundleUsage);
  const LevelFolder folder = ScanLevelFolder(args.positional[1]);
  if (!folder.errors.empty()) {
    for (const std::string& error : folder.errors) err << "lexicarta-editor: " << error << "\n";
    return UsageError(err, "cannot pack " + args.positional[1] + " until every level file reads", kBundleUsage);
  }
  // Warnings are printed but do not stop the packing.
  for (const std::string& warning : folder.warnings) err << warning << "\n";
  std::vector<std::string> errors;
  const std::optional<PackSummary> summary = PackLevelFolder(folder, *bundleFile, errors);
  if (!summary) {
    for (const std::string& error : errors) err << "lexicarta-editor: " << error << "\n";
    return kExitFailed;
  }
  out << "packed " << summary->mapLevels << " map, " << summary->dailyLevels << " daily and " << summary->vipLevels
      << " VIP levels with " << summary->pictures << " pictures into " << *bundleFile << "\n";
  return kExitOk;
}

int List(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  // The parser accepts --out before the action is known, so listing has to refuse it here.
  if (args.positional.size() != 2 || !args.options.empty()) return UsageError(err, "bundle list takes one FILE", kBundleUsage);
  std::string error;
  const std::unique_ptr<LevelBundle> bundle = LevelBundle::Open(args.positional[1], error);
  // The order matters: VerifyPictures is reached only with an open bundle, and both steps report
  // through the same `error`.
  if (!bundle || !bundle->VerifyPictures(error)) return UsageError(err, args.positional[1] + ": " + error, kBundleUsage);
  int number = 0;
  for (const Level& level : bundle->Levels()) {
    // VIP is tested before daily, the same order PackLevelFolder counts in, so a level with both
    // marks is VIP in the list and in the summary.
    out << ++number << " " << level.name << " " << LevelTypeName(level.levelType) << " " << level.words.size()
        << (level.words.size() == 1 ? " word" : " words") << (level.isVIP ? " vip" : level.isDailyLevel ? " daily" : "") << "\n";
  }
  return kExitOk;
}

}  // namespace

int RunBundleCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<CommandArgs> args = ParseCommandArgs(words, {"out"}, error);
  if (!args) return UsageError(err, error, kBundleUsage);
  // Every later step reads positional[0], so an empty list has to be turned away first.
  if (args->positional.empty()) return UsageError(err, "bundle needs an action", kBundleUsage);
  if (args->positional[0] == "pack") return Pack(*args, out, err);
  if (args->positional[0] == "list") return List(*args, out, err);
  return UsageError(err, "unknown bundle action " + args->positional[0], kBundleUsage);
}

}  // namespace lex::editor
