// LeftHandedBar: the board's bottom bar mirrored for left-handed players, so the clue button
// sits under the left thumb and the video and share buttons move right. It mirrors the rows of
// the bar (the clue row and the timed row) side for side whenever the left-handed option
// changes; the buttons' insides stay as they are.
#pragma once

#include "engine/event.h"
#include "ui/game_behaviour.h"

namespace lex {

struct ComfortOptions;

class LeftHandedBar : public engine::ComponentOf<LeftHandedBar, GameBehaviour> {
 public:
  std::string KindName() const override { return "LeftHandedBar"; }

  void Awake() override;
  bool Mirrored() const { return mirrored_; }

 private:
  void Follow(const ComfortOptions& options);

  bool mirrored_ = false;
  engine::Subscription comfortChanged_;
};

}  // namespace lex
