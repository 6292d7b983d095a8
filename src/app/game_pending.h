#pragma once
// Calls from the start-up into parts that other subsystems are still building: the map's path
// and picture, the island upgrades and the daily-level timer.
// Each logs that it is not built yet; each goes once its class lands.
#include <string>
#include <vector>

namespace lex::game_pending {

// PathCreator
void CalculateLevelPathIE(bool initAgain);
void SetPlayerImage();
// UpgradeItemsController
void SetUpgradeItems();
void AddStarsToAllIslands();
// DailyLevelController
void SetDailyInterval(int seconds);

// Every call above, in order, for tests to read.
std::vector<std::string>& Calls();

}  // namespace lex::game_pending
