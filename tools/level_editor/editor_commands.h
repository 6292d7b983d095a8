#pragma once
// The editor's command groups. Each takes the words after its group name and answers the exit
// code: kExitOk, kExitFailed when the content falls short (a word not found, a refused change),
// kExitUsage when the command cannot run on its input (wrong words, unreadable or malformed files).
#include <ostream>
#include <string>
#include <vector>

namespace lex::editor {

// Runs a whole command line (without the program name).
int RunEditor(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

int RunLevelCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunLevelsFileCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunCatalogueCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunBundleCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunMapCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

struct CommandArgs;
// level check and level difficulty; `args` holds the action as its first positional word.
int RunLevelPipelineAction(const CommandArgs& args, std::ostream& out, std::ostream& err);
// level preview; `args` as above.
int PreviewLevel(const CommandArgs& args, std::ostream& out, std::ostream& err);

// Writes "lexicarta-editor: <message>" and the usage line; answers kExitUsage.
int UsageError(std::ostream& err, const std::string& message, const std::string& usage);

}  // namespace lex::editor
