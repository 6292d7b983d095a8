/*
 * Turns a tap into a spin: the player's count of used spins picks a slot, fixed or random, and the
 * wheel manager is told to aim there.
 */
#include "fortune/spin_button.h"

#include "player/common_data.h"
#include "player/settings_prefs.h"
#include "ui/scene_object_extension.h"

namespace lex {

const std::vector<RandomSelection>& SpinButton::ProbabilityTable() {
  static const std::vector<RandomSelection> table = {{0, 0.21f}, {1, 0.19f}, {2, 0.17f}, {3, 0.14f},
                                                     {4, 0.11f}, {5, 0.08f}, {6, 0.06f}, {7, 0.04f}};
  return table;
}

// Counts 0 to 2 bypass the table, so its 4% chance for slot 7 applies from the fourth spin on.
int SpinButton::ChooseSlot(int totalSpinsFromStart, FortuneWheelManager& wheel) {
  switch (totalSpinsFromStart) {
    case 0: return wheel.RandomInt(1, 3);  // 100, 250 or 350
    case 1: return 7;                      // 2000
    case 2: return wheel.RandomInt(4, 5);  // 500 or 750
    default: return wheel.GetRandomValue(ProbabilityTable());
  }
}

void SpinButton::Awake() {
  engine::Ref<SpinButton> self(this);
  SceneObjectExtension::AddButtonListener(Object(), [self] {
    if (self) self->OnTap();
  });
}

void SpinButton::OnTap() {
  FortuneWheelManager* wheel = FortuneWheelManager::instance.get();
  // A spin already under way blocks the tap, whichever of the two checks reports it, so a running
  // spin is not aimed anew.
  if (!wheel || !CommonData::settingsPrefs || wheel->currentlyAnimating || wheel->IsFortuneRotating()) return;
  wheel->Spin(ChooseSlot(CommonData::settingsPrefs->GetUserFortuneData().TotalSpinsFromStart(), *wheel));
}

}  // namespace lex
