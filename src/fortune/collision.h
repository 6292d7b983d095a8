// Collision: removes its own object when one of its colliders touches a 2D trigger (the coin
// that drops into the piggy bank goes when it reaches the slot).
#pragma once

#include <string>

#include "ui/game_behaviour.h"

namespace lex {

class Collision : public engine::ComponentOf<Collision, GameBehaviour> {
 public:
  std::string KindName() const override { return "Collision"; }
  void LateUpdate() override;
};

}  // namespace lex
