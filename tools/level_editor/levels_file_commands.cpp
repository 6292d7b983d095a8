// lexicarta-editor levels-file FILE ...: the levels file operations, logging on standard error.
#include "puzzle/editor_log.h"
#include "tools/level_editor/command_args.h"
#include "tools/level_editor/editor_commands.h"
#include "tools/level_editor/level_editor.h"

namespace lex::editor {

namespace {

constexpr const char* kLevelsFileUsage = "levels-file FILE append ID | remove ID | swap ID1 ID2 | index ID | list";

// The closing return of 1 covers append, remove and index, and would also answer for an unknown
// action, so the caller rejects unknown names before it asks.
std::size_t Arguments(const std::string& action) {
  if (action == "swap") return 2;
  if (action == "list") return 0;
  return 1;
}

}  // namespace

int RunLevelsFileCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() < 2) return UsageError(err, "levels-file needs a FILE and an action", kLevelsFileUsage);
  const std::filesystem::path file = words[0];
  const std::string& action = words[1];
  const bool known = action == "append" || action == "remove" || action == "swap" || action == "index" || action == "list";
  if (!known) return UsageError(err, "unknown levels-file action " + action, kLevelsFileUsage);
  // The file and the action take the first two words, so swap needs four in all and list exactly
  // two. Passing this check is what makes words[2] and words[3] safe to read below.
  if (words.size() != 2 + Arguments(action)) {
    return UsageError(err, "levels-file " + action + " takes " + std::to_string(Arguments(action)) + " identifiers",
                      kLevelsFileUsage);
  }

  // Appending to a file that is not there yet starts a new one; every other action needs the file.
  std::vector<std::string> list;
  std::error_code problem;
  if (action != "append" || std::filesystem::exists(file, problem)) {
    std::string error;
    std::optional<LevelsObject> levels = ReadLevelsFile(file, error);
    if (!levels) return UsageError(err, error, kLevelsFileUsage);
    list = std::move(levels->levelsList);
  }

  // Both log streams go to err, which keeps out for the results a script would read: the index or
  // the identifiers.
  StreamLog log(err, err);
  LevelEditor editor(file, std::move(list), log);
  bool done = false;
  if (action == "append") {
    done = editor.AppendNewLevel(words[2]);
  } else if (action == "remove") {
    done = editor.RemoveLevelFromJsonFile(words[2]);
  } else if (action == "swap") {
    done = editor.ReplaceBetweenTwoLevels(words[2], words[3]);
  } else if (action == "index") {
    // The index is printed even when it is negative; the exit code then tells the caller that the
    // identifier was not found.
    const int index = editor.GetLevelIndexById(words[2]);
    out << index << "\n";
    done = index >= 0;
  } else {
    // Positions run from 0 to count - 1, and an empty list prints nothing yet still succeeds.
    const int count = static_cast<int>(editor.levelsStringList.size());
    for (int i = 0; i < count; ++i) out << editor.GetLevelIdByIndex(i) << "\n";
    done = true;
  }
  return done ? kExitOk : kExitFailed;
}

}  // namespace lex::editor
