/*
 * Hands press and release to UIAnimationUtility and keeps no state of its own between them.
 */
#include "ui/butt_anim.h"

#include "ui/ui_animation_utility.h"

namespace lex {

void ButtAnim::OnPointerDown(engine::PointerEvent&) { UIAnimationUtility::ShrinkObj(Object()); }

void ButtAnim::OnPointerUp(engine::PointerEvent&) { UIAnimationUtility::GrowToFullSize(Object()); }

}  // namespace lex
