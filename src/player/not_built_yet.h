// Calls into parts of the game that are not built yet write one tagged log line instead of
// acting, so every such place can be found by its text.
#pragma once

#include <string>
#include <string_view>

#include "engine/log.h"

namespace lex {

inline void LogNotBuiltYet(std::string_view what) {
  engine::LogWarning("not built yet", std::string(what) + " is not built yet");
}

}  // namespace lex
