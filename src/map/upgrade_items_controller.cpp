/*
 * Reads and changes the landmark levels in the shared record CommonData::dbUpgradeItem and draws
 * them as stars on the map. Lookups go through GetItemIndex, which GetItem, GetItemLevel and
 * UpdateItem build on, while PathCreator says which items an island has. An upgrade runs from
 * UpgradeItem to UpdateItem, which writes and saves the record, and then to the star drawing,
 * which reads the levels back. The record therefore has to change before the stars are redrawn.
 */
#include "map/upgrade_items_controller.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world/sprite_renderer.h"
#include "map/path_creator.h"
#include "platform/sound_player.h"
#include "player/common_data.h"
#include "player/prices.h"
#include "player/upgrade_item_api.h"
#include "ui/resources_utils.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui/text_utils.h"

namespace lex {

using engine::SceneObject;

namespace {

struct IslandFactor {
  const char* island;
  float multiplier;
};

constexpr IslandFactor kIslandFactors[] = {
    {"egypt", 1.3f}, {"greenland", 1.5f}, {"usa", 1.7f},    {"australia", 1.9f}, {"israel", 2.0f}, {"india", 2.2f},
    {"morocco", 2.4f}, {"france", 2.5f}, {"mexico", 2.6f}, {"russia", 2.9f},    {"china", 3.1f},
};

constexpr int kTopLevel = 3;

// The drawn size of an object's sprite in world units.
engine::Vec2 DrawnSize(const SceneObject* object) {
  auto* sprite = object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
  // Without a sprite the size is zero, so the stars are placed around the object's own position.
  if (!sprite) return {0, 0};
  engine::Vec3 scale = object->LossyScale();
  engine::Rect bounds = sprite->LocalBounds();
  // A mirrored object has a negative scale; without the absolute value its size would be negative
  // and the stars would change sides.
  return {bounds.width * std::abs(scale.x), bounds.height * std::abs(scale.y)};
}

}  // namespace

// Changes nothing in the record: it counts the entries whose item name is not among their island's
// names and logs one warning for all of them.
void UpgradeItemsController::SetUpgradeItems(const DBUpgradeItem& dBUpgradeItems) {
  PathCreator* path = PathCreator::instance.get();
  if (!path) return;
  int unknown = 0;
  for (const DBUpgradeListItem& item : dBUpgradeItems.items) {
    std::vector<std::string> names = path->GetIslandItemsNames(item.LandName());
    if (std::find(names.begin(), names.end(), item.ItemName()) == names.end()) ++unknown;
  }
  if (unknown > 0)
    engine::LogWarning("map", std::to_string(unknown) + " island upgrade entries name items the map does not have; they are kept and left alone");
}

// A linear search where the first match wins, so a second entry for the same item would never be
// read or written. Returns -1 without a record, with an empty name or without a match; callers
// must test for it before indexing.
int UpgradeItemsController::GetItemIndex(const std::string& landName, const std::string& itemName) const {
  const DBUpgradeItem* record = CommonData::dbUpgradeItem.get();
  if (!record || landName.empty() || itemName.empty()) return -1;
  for (size_t i = 0; i < record->items.size(); ++i)
    if (record->items[i].LandName() == landName && record->items[i].ItemName() == itemName) return static_cast<int>(i);
  return -1;
}

std::optional<DBUpgradeListItem> UpgradeItemsController::GetItem(const std::string& landName,
                                                                 const std::string& itemName) const {
  const int index = GetItemIndex(landName, itemName);
  if (index < 0) return std::nullopt;
  return CommonData::dbUpgradeItem->items[index];
}

int UpgradeItemsController::GetItemLevel(const std::string& landName, const std::string& itemName) const {
  std::optional<DBUpgradeListItem> item = GetItem(landName, itemName);
  return item ? std::clamp(item->ItemLevel(), 0, kTopLevel) : -1;
}

// An item without an entry has level -1 and so keeps its island incomplete, just like levels 0 to
// 2. An island with no items counts as completed, and so does any island while there is no
// PathCreator.
bool UpgradeItemsController::IsCompletedIsland(const std::string& currIsland) const {
  PathCreator* path = PathCreator::instance.get();
  if (!path) return true;
  for (const std::string& name : path->GetIslandItemsNames(currIsland))
    if (GetItemLevel(currIsland, name) <= 2) return false;
  return true;
}

float UpgradeItemsController::IslandMultiplier(const std::string& landName) {
  for (const IslandFactor& factor : kIslandFactors)
    if (landName == factor.island) return factor.multiplier;
  return 1;
}

float UpgradeItemsController::GetUpgradePrice(const DBUpgradeListItem& item) {
  const float start = Prices::START_UPGRADE_VAL;
  const float price = IslandMultiplier(item.LandName()) *
                      (start + start * Prices::PER_UPGRADE_MULTI * static_cast<float>(item.ItemLevel()));
  return static_cast<float>(TextUtils::RoundHalfEven(price, 0));
}

void UpgradeItemsController::UpgradeItem(const DBUpgradeListItem& item) {
  // Level 2 becomes 3, and an item already at 3 stays there.
  const int level = std::clamp(item.ItemLevel() + 1, 0, kTopLevel);
  UpdateItem(item.LandName(), item.ItemName(), level, item.ItemDesc());
  AddStarsToAllIslands();
  platform::Sound::Get().Play("LevelComplete");
}

// Sets the level of the existing entry or appends a new one, then saves either way. The
// description is used only for a new entry; an existing one keeps its own.
void UpgradeItemsController::UpdateItem(const std::string& landName, const std::string& itemName, int itemLevel,
                                        const std::string& itemDesc) {
  // The record has to exist before the search, because both branches below write into it.
  if (!CommonData::dbUpgradeItem) CommonData::SetDBUpgradeItem(std::make_shared<DBUpgradeItem>());
  const int index = GetItemIndex(landName, itemName);
  if (index >= 0) CommonData::dbUpgradeItem->items[index].SetItemLevel(itemLevel);
  else CommonData::dbUpgradeItem->items.emplace_back(landName, itemName, itemLevel, itemDesc);
  UpgradeItemAPI::SaveLocalyAndOnline();
}

void UpgradeItemsController::AddStarsToAllIslands() {
  PathCreator* path = PathCreator::instance.get();
  if (!path) return;
  for (const auto& [island, numbers] : path->landLevels)
    for (SceneObject* item : path->GetIslandItems(island)) AddStarsToLandItem(item, island, item->Name());
}

void UpgradeItemsController::AddStarsToLandItem(SceneObject* obj, const std::string& landName, const std::string& itemName) {
  if (!obj || !blankBallTemplate) return;
  // Stars from an earlier call are children of the item too; without this step each redraw would
  // add three more.
  SceneObjectExtension::RemoveAllChildren(obj, "ball");
  const engine::Vec3 at = obj->Position();
  const float top = at.y + DrawnSize(obj).y * 0.5f + 0.25f;
  const int level = GetItemLevel(landName, itemName);
  engine::Sprite gold = ResourcesUtils::GetImage(ResourcesUtils::ImageType::UI, "golden_land_fill", "Dialogs");
  for (int i = 0; i < 3; ++i) {
    SceneObject* star = engine::Instantiate(blankBallTemplate, obj);
    if (!star) return;
    const float width = DrawnSize(star).x;
    // Left, middle and right star: with the item at x = 10 and a star 1 unit wide they stand at
    // 9.25, 10 and 10.75.
    const float x = i == 0 ? at.x - width * 0.5f - 0.25f : i == 1 ? at.x : at.x + width * 0.5f + 0.25f;
    star->SetPosition({x, top, star->Position().z});
    // Level 2 turns stars 0 and 1 gold and leaves star 2 blank; level -1 leaves all three blank.
    if (i < level) SpriteUtils::SetImage(star, gold);
  }
}

}  // namespace lex
