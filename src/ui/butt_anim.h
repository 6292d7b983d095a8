// ButtAnim: press feedback on a button: it shrinks a little under the finger and grows back
// when the finger lifts.
#pragma once

#include "ui/game_behaviour.h"

namespace lex {

class ButtAnim : public engine::ComponentOf<ButtAnim, GameBehaviour> {
 public:
  std::string KindName() const override { return "ButtAnim"; }
  uint32_t PointerEvents() const override { return engine::kPointerDown | engine::kPointerUp; }
  void OnPointerDown(engine::PointerEvent&) override;
  void OnPointerUp(engine::PointerEvent&) override;
};

}  // namespace lex
