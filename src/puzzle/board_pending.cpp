/*
 * Answers the board's calls to the map by adding a label to one list and logging it; IsDebugMode
 * reads a setting and leaves no entry.
 */
#include "puzzle/board_pending.h"

#include "ui/game_behaviour.h"
#include "platform/settings.h"

namespace lex::board_pending {

namespace {

void NotBuilt(const std::string& what) {
  Calls().push_back(what);
  GameBehaviour::Debugy(what + " is not built yet");
}

}  // namespace

std::vector<std::string>& Calls() {
  // Built at the first call and kept for the whole run, so labels pile up until a reader clears
  // them.
  static std::vector<std::string> calls;
  return calls;
}

bool IsDebugMode() { return platform::Settings::Current().Bool("debugMode"); }

void UpdateMapLevel() { NotBuilt("PathCreator.UpdateMapLevel"); }
void MoveCameraToVIPIsland(std::function<void()> arrived) {
  NotBuilt("PathCreator.MoveCameraToVIPIsland");
  // Runs before this function returns, so a caller that waits for the camera still goes on.
  if (arrived) arrived();
}
void SetVIPData() { NotBuilt("PathCreator.SetVIPData"); }
void TriggerVIPIsland(const std::string& trigger) { NotBuilt("PathCreator.GetVIPIsland " + trigger); }
std::optional<std::pair<int, int>> CurrentIslandLevels() {
  NotBuilt("PathCreator.GetCurrUserIsland");
  return std::nullopt;
}

}  // namespace lex::board_pending
