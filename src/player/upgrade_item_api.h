// UpgradeItemAPI: the island upgrade record of the player, on the device ("UpgradeItems") and
// in the cloud ("UserItems" / userId).
#pragma once

#include <optional>
#include <string>

#include "engine/task.h"

namespace lex {

class DBUpgradeItem;

class UpgradeItemAPI {
 public:
  UpgradeItemAPI() = delete;
  static constexpr const char* UPGRADE_ITEMS = "UpgradeItems";

  static engine::Task<std::optional<DBUpgradeItem>> GetOnline(const std::string& userId);
  // Writes the current upgrade record for the current player; false when there is none.
  static engine::Task<bool> SaveOnline();
  static engine::Task<bool> SaveLocalyAndOnline();
  static void SaveLocaly();
  static std::optional<DBUpgradeItem> GetLocaly();
};

}  // namespace lex
