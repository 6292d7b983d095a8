// Filling numbered placeholders in localized texts: "{0}" is the first argument, "{1}" the
// second; "{{" and "}}" stand for braces. A placeholder without an argument stays as written.
#pragma once

#include <string>
#include <vector>

namespace lex {

std::string FormatText(const std::string& pattern, const std::vector<std::string>& arguments);

}  // namespace lex
