/*
 * Turns a tap on a landmark into its upgrade dialog. OnMapTap filters the tap, then
 * OpenUpgradeDialog passes on the sprite, the position and a list item built on the spot from the
 * scene objects' names and the controller's level. No level is kept here, so a change in the
 * record shows the next time the dialog opens.
 */
#include "map/upgrade_item.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/world/sprite_renderer.h"
#include "map/drag_camera.h"
#include "map/map_dialogs.h"
#include "map/path_creator.h"
#include "map/upgrade_items_controller.h"
#include "platform/sound_player.h"
#include "puzzle/level_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"

namespace lex {

std::string UpgradeItem::LandName() const {
  const engine::SceneObject* items = Object()->Parent();
  return items && items->Parent() ? items->Parent()->Name() : "";
}

int UpgradeItem::GetItemLevel() const {
  UpgradeItemsController* upgrades = UpgradeItemsController::instance.get();
  return upgrades ? upgrades->GetItemLevel(LandName(), Object()->Name()) : -1;
}

DBUpgradeListItem UpgradeItem::GetDBUpgradeListItem() const {
  // An item without an entry reads as -1, which the clamp turns into 0, so its first upgrade leads
  // to level 1.
  return DBUpgradeListItem(LandName(), Object()->Name(), std::clamp(GetItemLevel(), 0, 3), TextUtils::GetText(Object()));
}

void UpgradeItem::OnMapTap() {
  // The end of a map drag can land on an item and must not count as a tap on it.
  if (DragCamera::instance && DragCamera::instance->WasRecentMapMove()) return;
  if (DialogController::instance && DialogController::instance->IsDialogActive()) return;
  // Only islands the player has arrived at; an island without nodes is never arrived at.
  PathCreator* path = PathCreator::instance.get();
  const int first = path ? path->GetFirstLevelOfIsland(LandName()) : -1;
  // With a first level of 12, a player at level 11 is turned away and one at 12 gets in. Without a
  // PathCreator, first is -1 and the tap does nothing.
  if (first < 0 || LevelController::GetLevel() < first) return;
  platform::Sound::Get().Play("Button");
  UIAnimationUtility::ScaleAppear(Object(), 1.2f, 0.3f, false);
  OpenUpgradeDialog();
}

void UpgradeItem::OpenUpgradeDialog() {
  auto* sprite = Object()->GetComponent<engine::SpriteRenderer>();
  MapDialogs::UpgradeItemDialog(sprite ? sprite->sprite : nullptr, GetDBUpgradeListItem(), Object()->Position(), true);
}

}  // namespace lex
