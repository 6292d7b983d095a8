// SpinButton: the wheel's spin button. A tap chooses the slot the spin aims at and spins: the
// first three spins of every player follow a script (a small prize, then the biggest, then a
// middle one), later ones are drawn from the probability table. Taps while the wheel turns do
// nothing.
#pragma once

#include <string>
#include <vector>

#include "fortune/fortune_wheel_manager.h"
#include "ui/game_behaviour.h"

namespace lex {

class SpinButton : public engine::ComponentOf<SpinButton, GameBehaviour> {
 public:
  std::string KindName() const override { return "SpinButton"; }

  // Slot and probability, smallest prize first; they add up to 1.
  static const std::vector<RandomSelection>& ProbabilityTable();
  // The slot a spin aims at when the player has used `totalSpinsFromStart` spins before it.
  static int ChooseSlot(int totalSpinsFromStart, FortuneWheelManager& wheel);

  void Awake() override;
  void OnTap();
};

}  // namespace lex
