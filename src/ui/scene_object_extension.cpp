/*
 * Helpers that accept a null object and then do nothing or return an empty result, so the outcome
 * of a Find can be passed straight on. The second half turns layouts for the reading direction:
 * FaceReadingDirection compares the object's tag with the current language and, when they differ,
 * has MirrorHorizontally flip the object and all its descendants. MirrorPlace does the rectangle
 * part of that and can be used alone.
 */
#include "ui/scene_object_extension.h"

#include <cmath>
#include <utility>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/layout_components.h"
#include "engine/ui/text.h"
#include "engine/world/sprite_renderer.h"
#include "ui/localization_manager.h"

namespace lex {

engine::SceneObject* SceneObjectExtension::Find(const engine::SceneObject* object, const std::string& name) {
  return object ? object->Find(name) : nullptr;
}

void SceneObjectExtension::SetActive(engine::SceneObject* object, bool setTo) {
  if (object) object->SetActive(setTo);
}

void SceneObjectExtension::RemoveAllChildren(engine::SceneObject* object, const std::string& ifNameContains,
                                             bool firstToo, bool lastToo) {
  if (!object) return;
  // Works on a copy of the list. First and last refer to positions among all children, before the
  // name filter, so an only child is both and is kept when either flag is false.
  std::vector<engine::SceneObject*> children = object->Children();
  for (size_t i = 0; i < children.size(); ++i) {
    if (!firstToo && i == 0) continue;
    if (!lastToo && i + 1 == children.size()) continue;
    if (!ifNameContains.empty() && children[i]->Name().find(ifNameContains) == std::string::npos) continue;
    engine::Destroy(children[i]);
  }
}

std::vector<engine::SceneObject*> SceneObjectExtension::Children(const engine::SceneObject* object) {
  return object ? object->Children() : std::vector<engine::SceneObject*>{};
}

void SceneObjectExtension::SetTapAction(engine::SceneObject* object, std::function<void()> action) {
  if (!object) return;
  auto* button = object->GetComponent<engine::Button>();
  if (!button) button = object->AddComponent<engine::Button>();
  button->onClick.ReplaceListeners(std::move(action));
}

engine::Button* SceneObjectExtension::AddButtonListener(engine::SceneObject* object, std::function<void()> callback,
                                                        bool removeAll) {
  if (!object) return nullptr;
  auto* button = object->GetComponent<engine::Button>();
  if (!button) {
    engine::LogWarning("ui", object->Path() + " has no button for a tap action");
    return nullptr;
  }
  // With removeAll and an empty callback this just clears the button's actions.
  if (removeAll) button->onClick.RemoveAllListeners();
  if (callback) button->onClick.AddListener(std::move(callback));
  return button;
}

void SceneObjectExtension::MoveTo2D_Y(engine::SceneObject* object, float yPos, float time, bool local,
                                      std::function<void()> callback) {
  if (!object) return;
  if (time > 0) {
    auto tween = local ? engine::Tweens::LocalMoveY(object, yPos, time) : engine::Tweens::MoveY(object, yPos, time);
    if (callback) {
      // The engine calls a tween's kill callback when it completes as well as when it is killed.
      tween.OnKill(std::move(callback));
    }
    return;
  }
  engine::Vec3 position = object->Position();
  position.y = yPos;
  object->SetPosition(position);
}

engine::Vec2 SceneObjectExtension::GetSceneObjectSize3D(const engine::SceneObject* object) {
  if (!object) return {0, 0};
  auto* sprite = object->GetComponent<engine::SpriteRenderer>();
  if (!sprite) return {0, 0};
  engine::Vec2 size = sprite->LocalBounds().size();
  engine::Vec3 scale = object->LossyScale();
  // A flipped object has a negative scale but still a positive size: bounds of 2 by 3 at scale
  // (-2, 1) give 4 by 3.
  return {size.x * std::abs(scale.x), size.y * std::abs(scale.y)};
}

void SceneObjectUtility::SetAllObjects(const std::vector<engine::SceneObject*>& objects, bool active) {
  for (engine::SceneObject* object : objects)
    if (object) object->SetActive(active);
}

void SceneObjectUtility::ResetRectToZero(engine::SceneObject* rect) {
  // With zero offsets the rectangle's corners lie exactly on its anchors, so it fills the area
  // they span.
  if (rect && rect->HasRect()) rect->Layout().SetOffsets({0, 0}, {0, 0});
}

void SceneObjectUtility::AnchorsToCorners(engine::SceneObject* object) {
  if (!object || !object->HasRect() || !object->Parent() || !object->Parent()->HasRect()) return;
  engine::Vec2 parentSize = object->Parent()->RectSize();
  // The offsets are divided by the parent's size below, so a parent not yet laid out leaves the
  // object as it is.
  if (parentSize.x == 0 || parentSize.y == 0) return;
  engine::RectLayout& layout = object->Layout();
  // Each corner lies at anchor * parent size + offset, so offset / parent size is the distance the
  // anchor must move. In a parent 200 wide, an anchor of 0.5 with an offset of -50 becomes 0.25.
  // Both offsets are read before the anchors change.
  engine::Vec2 offsetMin = layout.OffsetMin(), offsetMax = layout.OffsetMax();
  layout.anchorMin = {layout.anchorMin.x + offsetMin.x / parentSize.x, layout.anchorMin.y + offsetMin.y / parentSize.y};
  layout.anchorMax = {layout.anchorMax.x + offsetMax.x / parentSize.x, layout.anchorMax.y + offsetMax.y / parentSize.y};
  layout.SetOffsets({0, 0}, {0, 0});
}

namespace {

engine::TextAlignment Mirrored(engine::TextAlignment alignment) {
  using A = engine::TextAlignment;
  switch (alignment) {
    case A::UpperLeft: return A::UpperRight;
    case A::UpperRight: return A::UpperLeft;
    case A::MiddleLeft: return A::MiddleRight;
    case A::MiddleRight: return A::MiddleLeft;
    case A::LowerLeft: return A::LowerRight;
    case A::LowerRight: return A::LowerLeft;
    // Centred alignments are their own mirror image.
    default: return alignment;
  }
}

}  // namespace

void SceneObjectExtension::MirrorPlace(engine::SceneObject* object) {
  if (!object || !object->HasRect()) return;
  engine::RectLayout& rect = object->Layout();
  // Kept because the next line overwrites it. Anchors 0 to 0.25 with pivot 0 and position 10
  // become 0.75 to 1 with pivot 1 and position -10: still 10 units from the edge, now the right
  // one. Minimum and maximum swap roles so that the minimum stays the smaller.
  const float anchorMin = rect.anchorMin.x;
  rect.anchorMin.x = 1 - rect.anchorMax.x;
  rect.anchorMax.x = 1 - anchorMin;
  rect.pivot.x = 1 - rect.pivot.x;
  rect.anchoredPosition.x = -rect.anchoredPosition.x;
}

// Each step undoes itself when repeated, which is what makes a second call restore the layout;
// anything added here must keep that property.
void SceneObjectExtension::MirrorHorizontally(engine::SceneObject* object) {
  if (!object) return;
  MirrorPlace(object);
  if (auto* text = object->GetComponent<engine::Text>()) text->alignment = Mirrored(text->alignment);
  if (auto* group = object->GetComponent<engine::LayoutGroup>()) std::swap(group->padding.left, group->padding.right);
  if (auto* row = object->GetComponent<engine::HorizontalLayoutGroup>()) row->reverseArrangement = !row->reverseArrangement;
  for (engine::SceneObject* child : object->Children()) MirrorHorizontally(child);
}

// The tag records only this object's own turns, not those made through an ancestor. Use it on one
// object per branch: calling it on a parent and then on its child would turn the child's subtree
// twice, back to where it was.
void SceneObjectExtension::FaceReadingDirection(engine::SceneObject* object) {
  if (!object) return;
  // Without a manager the direction counts as left to right.
  const bool rightToLeft = LocalizationManager::instance && LocalizationManager::instance->IsRTL();
  const bool facesRight = object->Tag() == "rtl";
  if (rightToLeft == facesRight) return;
  MirrorHorizontally(object);
  // Replaces whatever tag was there, so an object turned this way cannot use its tag for anything
  // else.
  object->SetTag(rightToLeft ? "rtl" : "");
}

}  // namespace lex
