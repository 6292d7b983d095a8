#include "puzzle/left_handed_bar.h"

#include <utility>

#include "engine/scene_object.h"
#include "engine/ui/layout_components.h"
#include "ui/comfort.h"
#include "ui/scene_object_extension.h"

namespace lex {

namespace {

constexpr const char* kRows[] = {"clue_container", "time_container"};

void MirrorRow(engine::SceneObject* row) {
  if (!row) return;
  for (engine::SceneObject* child : row->Children()) SceneObjectExtension::MirrorPlace(child);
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
