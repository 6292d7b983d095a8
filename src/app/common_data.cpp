/*
 * Replaces the shared player state and has the new value stored on the device. Each of the two
 * setters assigns first and saves second, since the save calls take no argument and have to find
 * the value in CommonData. Reset drops the objects and restores the starting values in memory
 * without calling a save.
 */
#include "app/common_data.h"

#include "backend/upgrade_item_api.h"
#include "platform/system_services.h"
#include "player/player_api.h"

namespace lex {

void CommonData::SetDBUser(std::shared_ptr<DBUser> user) {
  dbUser = std::move(user);
  PlayerAPI::SaveUserLocaly();
}

void CommonData::SetDBUpgradeItem(std::shared_ptr<DBUpgradeItem> items) {
  dbUpgradeItem = std::move(items);
  UpgradeItemAPI::SaveLocaly();
}

bool CommonData::IsAndroid() { return platform::App::Get().IsAndroid(); }

void CommonData::Reset() {
  deviceId.clear();
  authUser.reset();
  dbUser.reset();
  settingsPrefs.reset();
  dbUpgradeItem.reset();
  customDialogs.reset();
  currLevelPlaying = 1;
  shouldUpdate = false;
  backendConnected = false;
  isRegistering = false;
}

}  // namespace lex
