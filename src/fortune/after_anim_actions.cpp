/*
 * Starts a delayed call when the component is enabled; the call shrinks the object away if the
 * component still exists by then.
 */
#include "fortune/after_anim_actions.h"

#include "engine/tweens.h"
#include "ui/ui_animation_utility.h"

namespace lex {

void AfterAnimActions::DestroyYourself(float time) { UIAnimationUtility::ShrinkAndDestory(Object(), time); }

void AfterAnimActions::OnEnable() {
  if (destroyAfter < 0) return;
  engine::Ref<AfterAnimActions> self(this);
  engine::Tweens::DelayedCall(
      destroyAfter,
      [self] {
        if (self) self->DestroyYourself(self->shrinkTime);
      },
      Object());
}

}  // namespace lex
