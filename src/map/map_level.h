// MapLevel: one level node of the world map. A tap on the current node decides, in order,
// whether the island just passed must be upgraded first, whether the waiting time after a lost
// timed level still holds (coins can skip it), and whether the host has something to say; then
// the level dialog opens and its confirmation loads the level on the board. A tap on an earlier
// node offers to play it again; later nodes, taps right after a drag and taps behind a dialog do
// nothing.
#pragma once

#include <functional>
#include <string>

#include "map/map_taps.h"
#include "ui/game_behaviour.h"

namespace lex {

class LevelController;

class MapLevel : public engine::ComponentOf<MapLevel, GameBehaviour>, public MapTapTarget {
 public:
  std::string KindName() const override { return "MapLevel"; }

  bool clicked = false;
  int level = 0;  // one-based
  engine::Ref<LevelController> levelController;

  void Start() override;
  void OnMapTap() override;
  // Opens the level dialog; entering loads the level, then `callback` runs.
  void StartLevel(std::function<void()> callback = nullptr);

  // The one-time help for a player short of coins: the coins it gives, or 0 when not offered.
  static int HelpCoins(float coins, int currentLevelIndex);
  // Once ever, a gift of coins to a new player who cannot pay for the island's upgrades.
  static void OfferOneTimeHelp();

 private:
  void OfferReplay();
  void LoadLevel(std::function<void()> callback);
  void UpgradesGate();
  void WaitingGate(const std::string& passedIsland);
  void ContinueWithLevel(const std::string& passedIsland);
  void HostTextByIsland(const std::string& island);
};

}  // namespace lex
