// AfterAnimActions: what an animation does at its end. DestroyYourself shrinks the object away
// and removes it; with `destroyAfter` set (seconds, from when the object shows) it does so by
// itself, for effects whose clip has no end of its own to call it from.
#pragma once

#include <string>

#include "ui/game_behaviour.h"

namespace lex {

class AfterAnimActions : public engine::ComponentOf<AfterAnimActions, GameBehaviour> {
 public:
  std::string KindName() const override { return "AfterAnimActions"; }

  float destroyAfter = -1;  // never by itself when negative
  float shrinkTime = 0;

  void DestroyYourself(float time = 0);
  void OnEnable() override;
};

}  // namespace lex
