/*
 * Combines the enabled groups met from an object up through its ancestors: alphas multiply, while
 * either flag is lost as soon as one visited group clears it.
 */
#include "engine/ui/canvas_group.h"

#include "engine/scene_object.h"

namespace engine {

namespace {
template <class Visit>
void ForGroups(const SceneObject& object, Visit&& visit) {
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    auto* group = o->GetComponent<CanvasGroup>();
    if (!group || !group->IsEnabled()) continue;
    // The group that ignores its parents still counts itself before the walk stops; a visitor
    // returning false ends it early.
    if (!visit(*group) || group->ignoreParentGroups) return;
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
  float alpha = 1;
  ForGroups(object, [&](const CanvasGroup& g) { alpha *= g.alpha; return true; });
  return alpha;
}

bool CanvasGroup::IsInteractable(const SceneObject& object) {
  bool result = true;
  ForGroups(object, [&](const CanvasGroup& g) { result = g.interactable; return result; });
  return result;
}

bool CanvasGroup::BlocksRaycasts(const SceneObject& object) {
  bool result = true;
  ForGroups(object, [&](const CanvasGroup& g) { result = g.blocksRaycasts; return result; });
  return result;
}

}  // namespace engine
