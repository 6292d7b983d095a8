/*
 * Hands a command line to its group by the first word and passes on the group's exit code. The
 * groups share the output and error streams, and UsageError gives their usage complaints one form.
 */
#include "tools/level_editor/editor_commands.h"

#include "tools/level_editor/command_args.h"

namespace lex::editor {

namespace {

constexpr const char* kUsage =
    "usage: lexicarta-editor <command>\n"
    "  level validate FILE\n"
    "  level solve FILE\n"
    "  level reset FILE\n"
    "  level fill [--seed N] FILE\n"
    "  level upper FILE\n"
    "  level make --type KIND --words W1,W2,... [--size CxR] [--lang he|en] [--seed N] [--out FILE]\n"
    "  level check DIR\n"
    "  level difficulty FILE|DIR [--write]\n"
    "  level preview FILE --out PNG [--size WxH] [--game PATH]\n"
    "  levels-file FILE append ID | remove ID | swap ID1 ID2 | index ID | list\n"
    "  catalogue sort|print|types|info|coins DIR [--until N]\n"
    "  bundle pack DIR --out FILE\n"
    "  bundle list FILE\n"
    "  map simulate [--levels N | --edition he|en] [--content DIR]...\n"
    "See docs/editor.md.\n";

}  // namespace

// Prints the usage of one group only, and returns the code so that a caller can report and leave
// in a single statement.
int UsageError(std::ostream& err, const std::string& message, const std::string& usage) {
  err << "lexicarta-editor: " << message << "\nusage: lexicarta-editor " << usage << "\n";
  return kExitUsage;
}

int RunEditor(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  // Help that was asked for goes to `out` and succeeds; a missing command prints the same text to
  // `err` as a usage error.
  if (words.empty() || words[0] == "help" || words[0] == "--help" || words[0] == "-h") {
    (words.empty() ? err : out) << kUsage;
    return words.empty() ? kExitUsage : kExitOk;
  }
  // The test above has ruled out an empty list, so begin() + 1 is valid. The groups do not see
  // their own name.
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  if (words[0] == "level") return RunLevelCommand(rest, out, err);
  if (words[0] == "levels-file") return RunLevelsFileCommand(rest, out, err);
  if (words[0] == "catalogue") return RunCatalogueCommand(rest, out, err);
  if (words[0] == "bundle") return RunBundleCommand(rest, out, err);
  if (words[0] == "map") return RunMapCommand(rest, out, err);
  err << "lexicarta-editor: unknown command " << words[0] << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace lex::editor
