// VIPLevel: the tappable laboratory on the VIP island. VIP players play its levels in order,
// each after a confirmation and, at fixed points, a word from the host; after a VIP level's time
// ran out a waiting gate holds that coins can skip. Other players hear that the island is for VIP
// players.
#pragma once

#include <string>
#include <vector>

#include "map/map_taps.h"
#include "puzzle/level_catalogue.h"
#include "ui/game_behaviour.h"

namespace lex {

class VIPLevel : public engine::ComponentOf<VIPLevel, GameBehaviour>, public MapTapTarget {
 public:
  std::string KindName() const override { return "VIPLevel"; }

  void OnMapTap() override;

  // What the host says before VIP level index `vipLevelNum`: the text keys in turn (empty when
  // the level opens at once), the face of each and whether the host speaks aloud.
  struct HostWords {
    std::vector<const char*> texts;
    std::vector<bool> happy;
    bool sound = true;
  };
  static HostWords HostWordsFor(int vipLevelNum);

  // The island is for VIP players only.
  static void NotVIPDialog();

 private:
  void PassGate(LevelPtr vipLevel);
  static void SpeakThenOpen(LevelPtr vipLevel, const HostWords& words, size_t index);
};

}  // namespace lex
