// SpriteFill: stretches a background sprite, when it starts, to the width the main camera sees.
#pragma once

#include "ui/game_behaviour.h"

namespace lex {

class SpriteFill : public engine::ComponentOf<SpriteFill, GameBehaviour> {
 public:
  std::string KindName() const override { return "SpriteFill"; }
  void Start() override;
};

}  // namespace lex
