#pragma once
// One row of a level's best completion times, as the level dialog shows it.
#include <string>

namespace lex {

struct LevelTopUser {
  std::string username;
  std::string photoURL;
  float completeTime = 0;  // seconds
};

}  // namespace lex
