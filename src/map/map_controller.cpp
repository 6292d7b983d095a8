#include "map/map_controller.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/scene_object.h"

namespace lex {

void MapController::Start() { StartCoroutine(SetUpIE()); }

engine::Step MapController::SetUpIE() {
  co_await engine::NextFrame();  // the layout has sized this object by now
  if (!backgroundObj || !mapContainer) co_return;
  const float height = SetHeightAsScreen();
  bottomY = mapContainer->Layout().anchoredPosition.y;
  topY = bottomY - height * static_cast<float>(std::max(backgroundObj->ChildCount() - 1, 0));
}

float MapController::SetHeightAsScreen() {
  const float height = Object()->RectSize().y;
  if (backgroundObj)
    for (engine::SceneObject* panel : backgroundObj->Children()) panel->SetSize({panel->RectSize().x, height});
  return height;
}

// The container follows the finger's whole vertical movement, in the container's own units,
// and stops at the first and the last panel.
void MapController::OnDrag(engine::PointerEvent& event) {
  if (!mapContainer || !mapContainer->Parent()) return;
  const engine::Vec2 pointer = mapContainer->Parent()->WorldMatrix().Inverse().Apply(event.worldPosition.xy());
  if (lastPointer_.x != kNoPointer) {
    engine::Vec2& at = mapContainer->Layout().anchoredPosition;
    at.y = std::clamp(at.y + (pointer.y - lastPointer_.y), topY, bottomY);
  }
  lastPointer_ = pointer;
}

void MapController::OnPointerUp(engine::PointerEvent&) { lastPointer_ = {kNoPointer, 0}; }

}  // namespace lex
