/*
 * Turns pointer presses and releases into taps by remembering the target under the press and
 * comparing it with the one under the release.
 */
#include "map/map_taps.h"

#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/world/collider2d.h"

namespace lex {

// Disabled components are passed over, so the search goes on to colliders further down.
MapTapTarget* MapTaps::TargetAt(const engine::SceneObject& root, engine::Vec2 worldPoint) {
  for (engine::Collider2D* collider : engine::OverlapPointAll(root, worldPoint))
    for (const auto& component : collider->Object()->Components())
      if (auto* target = dynamic_cast<MapTapTarget*>(component.get()); target && component->IsEnabled()) return target;
  return nullptr;
}

void MapTaps::Update() {
  engine::InputRouter& input = Object()->OwnerRuntime()->Input();
  if (!input.PointerWentDown() && !input.PointerWentUp()) return;
  MapTapTarget* under = input.IsPointerOverUI() ? nullptr : TargetAt(*Object(), input.WorldPointUnderPointer().xy());
  // A press over the interface stores null, so a release on a node afterwards is no tap.
  if (input.PointerWentDown()) pressed_ = dynamic_cast<engine::Component*>(under);
  if (!input.PointerWentUp()) return;
  const bool sameTarget = under && pressed_ && dynamic_cast<engine::Component*>(under) == pressed_.get();
  pressed_ = nullptr;
  if (sameTarget) under->OnMapTap();
}

}  // namespace lex
