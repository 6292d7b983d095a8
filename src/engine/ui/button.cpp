/*
 * Puts pointer taps and direct Click calls through the same checks, so a disabled button runs no
 * listeners.
 */
#include "engine/ui/button.h"

#include "engine/input.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void Button::OnPointerClick(PointerEvent&) { Click(); }

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled() || !CanvasGroup::IsInteractable(*Object())) return;
  onClick.Invoke();
}

}  // namespace engine
