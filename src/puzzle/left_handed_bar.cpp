#include "puzzle/left_handed_bar.h"

#include <utility>

#include "engine/scene_object.h"
#include "engine/ui/layout_components.h"
#include "ui/comfort.h"

namespace lex {

namespace {

constexpr const char* kRows[] = {"clue_container", "time_container"};

// Left becomes right: anchors, pivot and offset turn about the middle of the parent.
void MirrorPlace(engine::SceneObject* object) {
  engine::RectLayout& layout = object->Layout();
  const float anchorMin = layout.anchorMin.x;
  layout.anchorMin.x = 1 - layout.anchorMax.x;
  layout.anchorMax.x = 1 - anchorMin;
  layout.pivot.x = 1 - layout.pivot.x;
  layout.anchoredPosition.x = -layout.anchoredPosition.x;
}

void MirrorRow(engine::SceneObject* row) {
  if (!row) return;
  for (engine::SceneObject* child : row->Children()) MirrorPlace(child);
  // The timed row keeps its reading order; only the room it leaves for the clue button moves.
  if (auto* group = row->GetComponent<engine::HorizontalLayoutGroup>()) std::swap(group->padding.left, group->padding.right);
}

}  // namespace

void LeftHandedBar::Awake() {
  comfortChanged_ = engine::Subscription(Comfort::changed, [this](const ComfortOptions& o) { Follow(o); });
  Follow(Comfort::Current());
}

void LeftHandedBar::Follow(const ComfortOptions& options) {
  if (options.leftHanded == mirrored_) return;
  for (const char* row : kRows) MirrorRow(Object()->Find(row));
  mirrored_ = options.leftHanded;
}

}  // namespace lex
