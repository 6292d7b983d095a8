/*
 * Turns each start-up call into text, arguments included, appends it to one shared list and logs
 * it. SetDailyInterval(60) leaves the entry "DailyLevelController.SetDailyInterval(60)".
 */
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
  // Built on first use and handed out by reference, so entries pile up until a caller clears them.
  static std::vector<std::string> calls;
  return calls;
}

void CalculateLevelPathIE(bool initAgain) {
  NotBuilt(std::string("PathCreator.CalculateLevelPathIE(") + (initAgain ? "true" : "false") + ")");
}
void SetPlayerImage() { NotBuilt("PathCreator.SetPlayerImage"); }
void SetUpgradeItems() { NotBuilt("UpgradeItemsController.SetUpgradeItems"); }
void AddStarsToAllIslands() { NotBuilt("UpgradeItemsController.AddStarsToAllIslands"); }
void SetDailyInterval(int seconds) { NotBuilt("DailyLevelController.SetDailyInterval(" + std::to_string(seconds) + ")"); }

}  // namespace lex::game_pending
