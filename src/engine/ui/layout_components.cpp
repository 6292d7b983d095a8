/*
 * Keeps groups and fitters registered with the layout system from enable to disable. Without an
 * object or an owner runtime the calls do nothing.
 */
#include "engine/ui/layout_components.h"

#include "engine/layout_system.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace engine {

namespace {
LayoutSystem* Layouts(Component& c) {
  Runtime* runtime = c.Object() ? c.Object()->OwnerRuntime() : nullptr;
  return runtime ? &runtime->Layout() : nullptr;
}
}  // namespace

void LayoutGroup::ForceRebuild() {
  // A layout system is found only through the component's object, so Object() is not null here.
  if (auto* layouts = Layouts(*this)) layouts->Rebuild(*Object());
}
void LayoutGroup::OnEnable() {
  if (auto* layouts = Layouts(*this)) layouts->Register(this);
}
void LayoutGroup::OnDisable() {
  if (auto* layouts = Layouts(*this)) layouts->Unregister(this);
}
void ContentSizeFitter::OnEnable() {
  if (auto* layouts = Layouts(*this)) layouts->Register(this);
}
void ContentSizeFitter::OnDisable() {
  if (auto* layouts = Layouts(*this)) layouts->Unregister(this);
}

}  // namespace engine
