#include "app/game_pending.h"

#include "player/not_built_yet.h"

namespace lex::game_pending {

namespace {

void NotBuilt(const std::string& what) {
  Calls().push_back(what);
  LogNotBuiltYet(what);
}

}  // namespace

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

void StartURLHandler() { NotBuilt("DynamicLinkController.StartURLHandler"); }

}  // namespace lex::game_pending
