/*
 * Checks the object's enabled colliders in turn and destroys the object at the first one that
 * touches a trigger.
 */
#include "fortune/collision.h"

#include "engine/world/collider2d.h"

namespace lex {

// Tested after the frame's animations have moved everything.
void Collision::LateUpdate() {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  if (!runtime) return;
  for (const auto& component : Object()->Components()) {
    if (!(component->KindBits() & engine::kind::Collider) || !component->IsEnabled()) continue;
    // The kind bit tested above is what makes this downcast valid.
    const auto& own = static_cast<const engine::Collider2D&>(*component);
    if (engine::TouchingTriggers(runtime->Root(), own).empty()) continue;
    runtime->Destroy(Object());
    return;
  }
}

}  // namespace lex
