// lexicarta-editor level check DIR and level difficulty FILE|DIR: the content pipeline's view of a
// whole edition folder. Both print one line per level or problem, in a form scripts may rely on.
#include <filesystem>

#include "tools/level_editor/command_args.h"
#include "tools/level_editor/editor_commands.h"
#include "tools/level_editor/folder_checks.h"
#include "tools/level_editor/level_checks.h"
#include "tools/level_editor/level_difficulty.h"
#include "tools/level_editor/level_folder.h"

namespace lex::editor {

namespace {

constexpr const char* kCheckUsage = "level check DIR | level difficulty FILE|DIR [--write]";

// Counts a problem in the same call that prints it, so the totals in the closing line of a check
// agree with the lines above it.
struct Tally {
  int errors = 0;
  int warnings = 0;

  // The error or warning count goes up before the line is written. `where` is a level with its
  // file for that level's own problems, and the folder for problems of the scan or of the map as a
  // whole.
  void Print(std::ostream& out, const std::string& where, const LevelProblem& problem) {
    ++(problem.isError ? errors : warnings);
    out << where << ": " << (problem.isError ? "error: " : "warning: ") << problem.text << "\n";
  }
};

std::string Where(const FolderLevel& entry) { return entry.source.level.name + " (" + entry.file.string() + ")"; }

std::string Count(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A level marked both VIP and daily counts as VIP, since that flag is tested first. The map count
// is what remains, so the three parts add up to the total: 10 levels with 2 VIP and 1 daily give
// "10 levels (7 map, 1 daily, 2 VIP)".
std::string LevelCounts(const std::vector<FolderLevel>& levels) {
  int daily = 0;
  int vip = 0;
  for (const FolderLevel& entry : levels) {
    if (entry.source.level.isVIP) ++vip;
    else if (entry.source.level.isDailyLevel) ++daily;
  }
  const int map = static_cast<int>(levels.size()) - daily - vip;
  return Count(static_cast<int>(levels.size()), "level", "levels") + " (" + std::to_string(map) + " map, " +
         std::to_string(daily) + " daily, " + std::to_string(vip) + " VIP)";
}

int Check(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  // The action word is still positional[0] here, so one DIR makes a size of 2. Flags are refused
  // too, because --write has a meaning for difficulty alone.
  if (args.positional.size() != 2 || !args.options.empty() || !args.flags.empty()) {
    return UsageError(err, "level check takes one DIR", kCheckUsage);
  }
  const std::filesystem::path directory = args.positional[1];
  // With an error_code the test does not throw, so a path that cannot be examined ends in the same
  // usage error as one that is no folder.
  std::error_code ignored;
  if (!std::filesystem::is_directory(directory, ignored)) {
    return UsageError(err, directory.string() + " is not a folder", kCheckUsage);
  }
  const LevelFolder folder = ScanLevelFolder(directory);
  Tally tally;
  // Errors of the scan are counted but do not stop the check: the levels that were read are still
  // checked, and the exit code fails at the end.
  for (const std::string& error : folder.errors) tally.Print(out, directory.string(), {true, error});
  for (const std::string& warning : folder.warnings) tally.Print(out, directory.string(), {false, warning});
  for (const FolderLevel& entry : folder.levels) {
    const WordPlacements placements = SetWordIndexes(entry.source.level);
    for (const LevelProblem& problem : CheckLevel(entry.source, placements, entry.file.parent_path())) {
      tally.Print(out, Where(entry), problem);
    }
  }
  for (const LevelProblem& problem : CheckFolderLevels(folder.levels)) tally.Print(out, directory.string(), problem);
  out << "checked " << LevelCounts(folder.levels) << ": " << Count(tally.errors, "error", "errors") << ", "
      << Count(tally.warnings, "warning", "warnings") << "\n";
  // Warnings alone leave the exit code at success; one error, from the scan, a level or the map,
  // makes it fail.
  return tally.errors == 0 ? kExitOk : kExitFailed;
}

// Prints the estimate of each level; with `write`, puts it into the files whose value differs.
int EstimateLevels(std::vector<FolderLevel> levels, bool write, std::ostream& out, std::ostream& err) {
  int result = kExitOk;
  int written = 0;
  for (FolderLevel& entry : levels) {
    const std::optional<DifficultyEstimate> estimate = EstimateDifficulty(entry.source.level, SetWordIndexes(entry.source.level));
    if (!estimate) {
      err << Where(entry) << ": no estimate: the board does not place every word (level check tells why)\n";
      // A level without an estimate fails the run as a whole, but the levels after it are still
      // estimated and, with `write`, saved.
      result = kExitFailed;
      continue;
    }
    out << entry.source.level.name << " " << DifficultyText(*estimate) << "\n";
    // A file that already holds this score is not rewritten, so a second run over unchanged levels
    // writes 0 files.
    if (!write || entry.source.level.levelDifficulity == estimate->score) continue;
    entry.source.level.levelDifficulity = estimate->score;
    std::string error;
    if (!WriteLevelSource(entry.file, entry.source, error)) {
      err << "lexicarta-editor: " << error << "\n";
      // The first failed write ends the run. Files saved before it keep their new score, and the
      // "wrote" line is not printed.
      return kExitFailed;
    }
    ++written;
  }
  if (write) out << "wrote " << Count(written, "level file", "level files") << "\n";
  return result;
}

int Difficulty(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional.size() != 2) return UsageError(err, "level difficulty takes one FILE or DIR", kCheckUsage);
  if (!args.options.empty()) return UsageError(err, "level difficulty takes no option but --write", kCheckUsage);
  const std::filesystem::path target = args.positional[1];
  std::error_code ignored;
  std::vector<FolderLevel> levels;
  if (std::filesystem::is_directory(target, ignored)) {
    LevelFolder folder = ScanLevelFolder(target);
    // Unlike the check, any scan error stops here, before an estimate is printed or a file is
    // changed.
    if (!folder.errors.empty()) {
      for (const std::string& error : folder.errors) err << "lexicarta-editor: " << error << "\n";
      return kExitUsage;
    }
    levels = std::move(folder.levels);
  } else {
    std::string error;
    std::optional<LevelSource> source = ReadLevelSource(target, error);
    if (!source) return UsageError(err, error, kCheckUsage);
    // A single file becomes a list of one, so both kinds of target take the same path through
    // EstimateLevels.
    levels.push_back({target, std::move(*source)});
  }
  return EstimateLevels(std::move(levels), args.flags.count("write") != 0, out, err);
}

}  // namespace

// Expects at least one positional, the action. RunLevelCommand sees to that and sends only "check"
// and "difficulty" here, which is why whatever is not "check" is taken as difficulty.
int RunLevelPipelineAction(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  if (args.positional[0] == "check") return Check(args, out, err);
  return Difficulty(args, out, err);
}

}  // namespace lex::editor
