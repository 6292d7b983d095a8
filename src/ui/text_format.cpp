/*
 * Copies the pattern from left to right, putting arguments in place of numbered placeholders and
 * turning doubled braces into single ones; a malformed placeholder is copied as it stands.
 */
#include "ui/text_format.h"

#include <cctype>

namespace lex {

std::string FormatText(const std::string& pattern, const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // Tested before placeholders, so "{{0}}" comes out as "{0}" and takes no argument.
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      size_t close = pattern.find('}', i);
      size_t index = 0;
      // The second test turns down "{}", which has no digits between its braces.
      bool number = close != std::string::npos && close > i + 1;
      for (size_t k = i + 1; number && k < close; ++k) {
        if (!std::isdigit(static_cast<unsigned char>(pattern[k]))) number = false;
        else index = index * 10 + static_cast<size_t>(pattern[k] - '0');
      }
      if (number && index < arguments.size()) {
        out += arguments[index];
        // Goes on after the closing brace. The inserted argument is not scanned, so braces inside
        // it stay as they are.
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace lex
