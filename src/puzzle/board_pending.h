#pragma once
// Calls from the board and its dialogs into parts that are still being built elsewhere: the
// start-up's debug switch and the custom, rate and leaderboard dialogs. Each gives the short
// behaviour the board needs where it is short, and otherwise logs that it is not built yet.
// Each goes once its class lands.
#include <string>
#include <vector>

namespace lex::board_pending {

// GameManager.isDebugMode: the "debugMode" setting.
bool IsDebugMode();

// --- dialogs of later parts
void OpenCustomDialog();
void OpenRateDialog();
void OpenLevelLeaderboard(int level);

// Every call above that is not built, in order, for tests to read.
std::vector<std::string>& Calls();

}  // namespace lex::board_pending
