/*
 * Finds the button that clears what lies over the game, and names the thing in the way for the
 * bot's reports. The search covers the active objects directly under the scene root, leaves out
 * the game's own controls, and returns the best ranked button a touch would reach. Tapping it is
 * left to the caller.
 */
#include "desktop/autoplay/overlays.h"

#include <algorithm>
#include <array>

#include "app/hud_controller.h"
#include "desktop/autoplay/hand.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "ui/screen_controller.h"

namespace desktop::autoplay {

namespace {

// The order is the ranking: where green_button and close can both be touched, green_button wins.
// Buttons with other names are not considered.
constexpr std::array<const char*, 5> kKnownButtons = {"enter_button", "green_button", "buy_button", "close", "exit_butt"};

int Preference(const engine::SceneObject& button) {
  auto known = std::find(kKnownButtons.begin(), kKnownButtons.end(), button.Name());
  return known == kKnownButtons.end() ? -1 : static_cast<int>(known - kKnownButtons.begin());
}

// The screens and the heads-up display hold the game's own controls, never something in the way.
bool IsGameControls(const engine::SceneObject* object) {
  if (lex::HUDController::instance && object == lex::HUDController::instance->Object()) return true;
  lex::ScreenController* screens = lex::ScreenController::instance.get();
  if (!screens) return false;
  return std::any_of(screens->screens.begin(), screens->screens.end(),
                     [object](const auto& screen) { return screen.get() == object; });
}

}  // namespace

engine::SceneObject* ButtonToGetPast(const Hand& hand) {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return nullptr;
  engine::SceneObject* best = nullptr;
  // One past the last rank, so that any known button beats it.
  int bestPreference = static_cast<int>(kKnownButtons.size());
  for (engine::SceneObject* top : runtime->Root().Children()) {
    if (!top->ActiveInHierarchy() || IsGameControls(top)) continue;
    for (engine::Button* button : top->GetComponentsInChildren<engine::Button>()) {
      engine::SceneObject* object = button->Object();
      int preference = Preference(*object);
      // Among equal ranks the first one found stays. The touch test also drops buttons that lie
      // under something else.
      if (preference < 0 || preference >= bestPreference || !button->interactable || !hand.CanTouch(*object)) continue;
      best = object;
      bestPreference = preference;
    }
  }
  return best;
}

std::string DescribeCover(const engine::SceneObject* touched) {
  if (!touched) return "nothing";
  // Climbs until the part is a grandchild of the root: from root/A/B/C it stops at B.
  const engine::SceneObject* part = touched;
  while (part->Parent() && part->Parent()->Parent() && part->Parent()->Parent()->Parent()) part = part->Parent();
  return part->Path();
}

}  // namespace desktop::autoplay
