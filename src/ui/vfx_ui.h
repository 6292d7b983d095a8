// VFXUI: the scene's holder of effect templates (the flying coin, the coin burst, the firework)
// used by the HUD, the island upgrades, the fortune wheel and the dialogs, and the canvas over
// every screen where effects fly (the HUD's canvas, named by the HUD when it wakes).
#pragma once

#include "ui/game_behaviour.h"
#include "engine/template.h"

namespace lex {

class VFXUI : public engine::ComponentOf<VFXUI, GameBehaviour>, public SingleInstance<VFXUI> {
 public:
  std::string KindName() const override { return "VFXUI"; }

  engine::Template CoinsAnimPrefab;
  engine::Template CoinPoofPrefab;
  engine::Template FireworkYellow;
  static inline engine::Ref<engine::SceneObject> effectsCanvas;

  void Awake() override { RegisterInstance(this); }
};

}  // namespace lex
