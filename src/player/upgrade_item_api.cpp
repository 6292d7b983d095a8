/*
 * Moves the island upgrade record between CommonData, the device prefs and the cloud: a save takes
 * its data from CommonData, while a load hands the record back and leaves CommonData as it was.
 */
#include "player/upgrade_item_api.h"

#include "player/common_data.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/db_upgrade_item.h"
#include "player/db_user.h"
#include "player/prefs_manager.h"

namespace lex {

engine::Task<std::optional<DBUpgradeItem>> UpgradeItemAPI::GetOnline(const std::string& userId) {
  std::optional<DatabaseReference> items = DBPaths::GetPath(DBPaths::Paths::UserItems);
  if (!items || userId.empty()) return engine::Task<std::optional<DBUpgradeItem>>::FromResult(std::nullopt);
  return DatabaseManager::GetData<DBUpgradeItem>(*items, userId);
}

engine::Task<bool> UpgradeItemAPI::SaveOnline() {
  std::optional<DatabaseReference> items = DBPaths::GetPath(DBPaths::Paths::UserItems);
  // No loaded user, an empty id or no record gives an already finished false, so nothing is
  // written under an empty key.
  if (!items || !CommonData::dbUser || CommonData::dbUser->UserId().empty() || !CommonData::dbUpgradeItem)
    return engine::Task<bool>::FromResult(false);
  return DatabaseManager::SetData(*items, *CommonData::dbUpgradeItem, CommonData::dbUser->UserId());
}

// The device copy is written first and does not wait for the cloud; the returned result tells of
// the cloud write alone.
engine::Task<bool> UpgradeItemAPI::SaveLocalyAndOnline() {
  SaveLocaly();
  return SaveOnline();
}

void UpgradeItemAPI::SaveLocaly() { PrefsManager::SaveObject(UPGRADE_ITEMS, CommonData::dbUpgradeItem); }

std::optional<DBUpgradeItem> UpgradeItemAPI::GetLocaly() {
  return PrefsManager::GetObject<DBUpgradeItem>(UPGRADE_ITEMS);
}

}  // namespace lex
