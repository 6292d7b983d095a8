/*
 * Moves the content's anchored y position in answer to drags and wheel turns. Both handlers work
 * out a new offset from the present one and hand it to ScrollTo, which alone writes the position
 * and clamps it between 0 and MaxOffset. LateUpdate repeats the clamp, so a change in the
 * content's height is caught as well.
 */
#include "ui/scroll_list.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/world/camera.h"
#include "ui/remap.h"

namespace lex {

void ScrollList::RemapReferences(const engine::ObjectMap& map) { content = Remapped(content, map); }

float ScrollList::Offset() const { return content ? content->Layout().anchoredPosition.y : 0; }

float ScrollList::MaxOffset() const {
  if (!content) return 0;
  // Content 900 high in a viewport 600 high can move by 300. Shorter content gives 0, since
  // std::clamp must not get an upper limit below its lower one.
  return std::max(0.0f, content->RectSize().y - Object()->RectSize().y);
}

void ScrollList::ScrollTo(float offset) {
  if (!content) return;
  content->Layout().anchoredPosition.y = std::clamp(offset, 0.0f, MaxOffset());
}

void ScrollList::OnDrag(engine::PointerEvent& event) {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  engine::Camera* camera = runtime ? runtime->MainCamera() : nullptr;
  const float scale = Object()->LossyScale().y;
  if (!camera || scale == 0) return;
  const engine::Vec2 screen = runtime->ScreenSize();
  // Both points go through the same camera, so only the distance between them counts. Dividing by
  // the scale turns it into canvas units: 0.5 in the world at scale 0.01 is 50.
  const float now = camera->ScreenToWorldPoint(event.position, screen).y;
  const float before = camera->ScreenToWorldPoint(event.position - event.delta, screen).y;
  ScrollTo(Offset() + (now - before) / scale);  // the content follows the finger
}

void ScrollList::OnScroll(engine::PointerEvent& event) { ScrollTo(Offset() - event.delta.y * wheelStep); }

}  // namespace lex
