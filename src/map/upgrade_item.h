// UpgradeItem: one landmark of an island that the player raises with coins. A tap on it (once
// the player has reached its island) opens its upgrade dialog; its record entry says its level.
// The island is the item's grandparent ("map/<island>/items/<item>"), and the item's text
// component holds the localization key of its description.
#pragma once

#include <string>

#include "backend/db_upgrade_item.h"
#include "map/map_taps.h"
#include "ui/game_behaviour.h"

namespace lex {

class UpgradeItem : public engine::ComponentOf<UpgradeItem, GameBehaviour>, public MapTapTarget {
 public:
  std::string KindName() const override { return "UpgradeItem"; }

  void OnMapTap() override;
  // The item as the record sees it; without an entry it stands at level 0.
  DBUpgradeListItem GetDBUpgradeListItem() const;
  // The record's level, or -1 without an entry.
  int GetItemLevel() const;
  // The upgrade dialog, growing out of the item.
  void OpenUpgradeDialog();

 private:
  std::string LandName() const;
};

}  // namespace lex
