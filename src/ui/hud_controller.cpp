/*
 * Switches the groups of the heads-up display per screen. Each screen method goes through
 * ShowOnly, which hides the whole list and then shows the named groups, so nothing carries over
 * from the screen before. Groups are found by position, so the order of hudContainers must match
 * the values of HUDTypes.
 */
#include "ui/hud_controller.h"

#include "app/screen_controller.h"
#include "engine/log.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"

namespace lex {

void HUDController::Awake() { RegisterInstance(this); }

void HUDController::RemapReferences(const engine::ObjectMap& map) {
  for (auto& group : hudContainers) group = Remapped(group, map);
  HUDCanvas = Remapped(HUDCanvas, map);
}

engine::SceneObject* HUDController::GetHUD(HUDTypes type) const {
  size_t index = static_cast<size_t>(type);
  // A list that is too short and an empty slot are treated alike: both give null and a log line.
  engine::SceneObject* group = index < hudContainers.size() ? hudContainers[index].get() : nullptr;
  if (!group)
    engine::LogError("hud", "the scene gives no display group at index " + std::to_string(index) + " (the list holds " +
                                std::to_string(hudContainers.size()) + ")");
  return group;
}

void HUDController::AuthHUD() { ShowOnly({}); }

void HUDController::ResetAll() { ShowOnly({}); }

void HUDController::MapHUD() {
  ShowOnly({HUDTypes::CoinsContainer, HUDTypes::GeneralButtons, HUDTypes::VideoButton, HUDTypes::SpecialButtons});
}

void HUDController::BoardHUD() { ShowOnly({HUDTypes::CoinsContainer, HUDTypes::MapButton}); }

void HUDController::FortuneHUD() { ShowOnly({HUDTypes::CoinsContainer, HUDTypes::FortuneHUD}); }

// Only switches groups on; what was already visible stays visible.
void HUDController::SetActiveAll(const std::vector<HUDTypes>& groups) {
  for (HUDTypes type : groups) SceneObjectExtension::SetActive(GetHUD(type), true);
}

void HUDController::ShowOnly(const std::vector<HUDTypes>& groups) {
  for (auto& group : hudContainers) SceneObjectExtension::SetActive(group.get(), false);
  SetActiveAll(groups);
}

void HUDController::SetMapButton() {
  SceneObjectExtension::AddButtonListener(
      GetHUD(HUDTypes::MapButton),
      [] {
        // The controller is looked up at the tap rather than captured, so the listener holds no
        // pointer that could go stale.
        if (ScreenController::instance) ScreenController::instance->GoToMap(nullptr);
      },
      true);
}

}  // namespace lex
