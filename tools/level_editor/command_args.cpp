/*
 * Sorts command words into positional words, flags and options with values in one pass from left
 * to right, and reads bounded whole numbers strictly.
 */
#include "tools/level_editor/command_args.h"

#include <charconv>

namespace lex::editor {

std::optional<CommandArgs> ParseCommandArgs(const std::vector<std::string>& words,
                                            const std::set<std::string>& allowedOptions, std::string& error,
                                            const std::set<std::string>& allowedFlags) {
  CommandArgs args;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // "-", "--" and "-h" are positional words here, as an option needs at least one character
    // after "--".
    if (word.size() < 3 || word.compare(0, 2, "--") != 0) {
      args.positional.push_back(word);
      continue;
    }
    const std::string name = word.substr(2);
    if (allowedFlags.count(name) != 0) {
      args.flags.insert(name);
      continue;
    }
    if (allowedOptions.count(name) == 0) {
      error = "unknown option " + word;
      return std::nullopt;
    }
    if (i + 1 == words.size()) {
      error = "option " + word + " needs a value";
      return std::nullopt;
    }
    // Takes the next word whatever it looks like, and steps over it. A repeated option keeps its
    // last value.
    args.options[name] = words[++i];
  }
  return args;
}

std::optional<long long> ParseWholeNumber(const std::string& text, long long minimum, long long maximum) {
  long long value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses "12x"; from_chars itself reports empty text and overflow.
  if (problem != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) {
    return std::nullopt;
  }
  return value;
}

}  // namespace lex::editor
