#pragma once
// Filling a localized text's "{0}" with its argument.
#include <string>

namespace lex {

inline std::string FormatText(std::string text, const std::string& arg0) {
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + arg0.size()))
    text.replace(at, 3, arg0);
  return text;
}

}  // namespace lex
