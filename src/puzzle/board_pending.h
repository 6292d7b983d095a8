#pragma once
// Calls from the board and its dialogs into parts that are still being built elsewhere: the
// start-up's debug switch and the map. Each gives the
// short behaviour the board needs where it is short, and otherwise logs that it is not built
// yet. Each goes once its class lands.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lex::board_pending {

// GameManager.isDebugMode: the "debugMode" setting.
bool IsDebugMode();

// --- the map
void UpdateMapLevel();
void MoveCameraToVIPIsland(std::function<void()> arrived);
void SetVIPData();
void TriggerVIPIsland(const std::string& trigger);
// The first and last level index of the player's island; nothing off the islands.
std::optional<std::pair<int, int>> CurrentIslandLevels();

// Every call above that is not built, in order, for tests to read.
std::vector<std::string>& Calls();

}  // namespace lex::board_pending
