#pragma once
// The editor's command-line words: positional words and "--name value" options, in any order.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lex::editor {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CommandArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  // Options given without a value ("--write").
  std::set<std::string> flags;

  std::optional<std::string> Option(const std::string& name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

// Splits `words`; every option must be one of `allowedOptions`, which take a value, or of
// `allowedFlags`, which take none (names without "--"). Nothing, with `error`, for an unknown
// option or one without its value.
std::optional<CommandArgs> ParseCommandArgs(const std::vector<std::string>& words,
                                            const std::set<std::string>& allowedOptions, std::string& error,
                                            const std::set<std::string>& allowedFlags = {});

// A whole decimal number in [minimum, maximum], or nothing.
std::optional<long long> ParseWholeNumber(const std::string& text, long long minimum, long long maximum);

}  // namespace lex::editor
