// CanvasGroup: fades a whole subtree and can make it ignore touches.
#pragma once

#include "engine/component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  static constexpr uint32_t kKindBit = kind::CanvasGroup;
  std::string KindName() const override { return "CanvasGroup"; }

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of the group alphas from `object` up to the first group that ignores its parents.
  static float EffectiveAlpha(const SceneObject& object);
  static bool IsInteractable(const SceneObject& object);
  static bool BlocksRaycasts(const SceneObject& object);
};

}  // namespace engine
