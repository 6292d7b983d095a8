// UpgradeItemsController: the island upgrades. Every island carries a few landmarks (upgrade
// items) whose levels, 0 to 3, live in the player's island upgrade record; coins raise them one
// step at a time at prices that grow with the level and with the island, three stars above each
// item show its level, and an island is completed when all its items stand at level 3.
//
// Entries of the record that name islands or items the map no longer has are kept and ignored;
// a level outside 0 to 3 in the record reads as the nearest of them.
#pragma once

#include <optional>
#include <string>

#include "backend/db_upgrade_item.h"
#include "engine/template.h"
#include "ui/game_behaviour.h"

namespace lex {

class UpgradeItemsController : public engine::ComponentOf<UpgradeItemsController, GameBehaviour>,
                               public SingleInstance<UpgradeItemsController> {
 public:
  std::string KindName() const override { return "UpgradeItemsController"; }

  engine::Template blankBallTemplate;  // one star, empty; its name holds "ball"

  void Awake() override { RegisterInstance(this); }

  // The record is already the shared one; this only walks it.
  void SetUpgradeItems(const DBUpgradeItem& dBUpgradeItems);
  std::optional<DBUpgradeListItem> GetItem(const std::string& landName, const std::string& itemName) const;
  int GetItemIndex(const std::string& landName, const std::string& itemName) const;
  // The entry's level (read within 0 to 3), or -1 without an entry.
  int GetItemLevel(const std::string& landName, const std::string& itemName) const;
  bool IsCompletedIsland(const std::string& currIsland) const;
  // The coins for the item's next step.
  static float GetUpgradePrice(const DBUpgradeListItem& item);
  // The island's factor on upgrade prices (1 for islands without one).
  static float IslandMultiplier(const std::string& landName);
  void UpgradeItem(const DBUpgradeListItem& item);
  void UpdateItem(const std::string& landName, const std::string& itemName, int itemLevel, const std::string& itemDesc);
  void AddStarsToAllIslands();
  void AddStarsToLandItem(engine::SceneObject* obj, const std::string& landName, const std::string& itemName);
};

}  // namespace lex
