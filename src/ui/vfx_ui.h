// VFXUI: the scene's holder of effect templates (the flying coin, the coin burst, the firework)
// used by the HUD, the island upgrades, the fortune wheel and the dialogs.
#pragma once

#include "app/game_behaviour.h"
#include "engine/template.h"

namespace lex {

class VFXUI : public engine::ComponentOf<VFXUI, GameBehaviour>, public SingleInstance<VFXUI> {
 public:
  std::string KindName() const override { return "VFXUI"; }

  engine::Template CoinsAnimPrefab;
  engine::Template CoinPoofPrefab;
  engine::Template FireworkYellow;

  void Awake() override { RegisterInstance(this); }
};

}  // namespace lex
