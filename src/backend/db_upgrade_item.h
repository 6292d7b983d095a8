// DBUpgradeItem: the player's island upgrade state, one entry per upgraded item, stored on the
// device ("UpgradeItems") and in the cloud ("UserItems" / userId) as {"Items":[...]}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/obscured.h"

namespace lex {

// One upgraded item, with its texts and level kept in protected form and handed out as plain
// values by the accessors. The constructor takes absent text as nothing, which is also how
// ForReading() starts a record before its keys are read.
class DBUpgradeListItem {
 public:
  static constexpr const char* kRecordName = "DBUpgradeListItem";

  DBUpgradeListItem(std::optional<std::string> landName, std::optional<std::string> itemName, std::int32_t itemLevel,
                    std::optional<std::string> itemDesc)
      : landName_(std::move(landName)),
        itemName_(std::move(itemName)),
        itemLevel_(itemLevel),
        itemDesc_(std::move(itemDesc)) {}

  std::string LandName() const { return landName_.Value(); }
  void SetLandName(std::optional<std::string> value) { landName_.Set(std::move(value)); }
  std::string ItemName() const { return itemName_.Value(); }
  void SetItemName(std::optional<std::string> value) { itemName_.Set(std::move(value)); }
  std::int32_t ItemLevel() const { return itemLevel_; }
  void SetItemLevel(std::int32_t value) { itemLevel_ = value; }
  std::string ItemDesc() const { return itemDesc_.Value(); }
  void SetItemDesc(std::optional<std::string> value) { itemDesc_.Set(std::move(value)); }

  static DBUpgradeListItem ForReading() { return DBUpgradeListItem(std::nullopt, std::nullopt, 0, std::nullopt); }
  // One list serves both directions: Self is const when the Writer runs it and mutable when the
  // Reader does. The order here is the order of the keys in the stored text.
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    // ConstructorText matters only on reading, where it fills the text through ReadText. Field
    // would write the same JSON, but the Reader would not restore the text from it.
    v.ConstructorText("LandName", self.landName_);
    v.ConstructorText("ItemName", self.itemName_);
    v.Field("ItemLevel", self.itemLevel_);
    v.ConstructorText("ItemDesc", self.itemDesc_);
  }

 private:
  ObscuredText landName_;
  ObscuredText itemName_;
  Obscured<std::int32_t> itemLevel_;
  ObscuredText itemDesc_;
};

class DBUpgradeItem {
 public:
  static constexpr const char* kRecordName = "DBUpgradeItem";
  explicit DBUpgradeItem(std::vector<DBUpgradeListItem> items = {}) : items(std::move(items)) {}

  std::vector<DBUpgradeListItem> items;

  static DBUpgradeItem ForReading() { return DBUpgradeItem(); }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    // An absent or null list reads as empty, while one unreadable entry makes the whole record
    // unreadable.
    v.Field("Items", self.items);
  }
};

}  // namespace lex
