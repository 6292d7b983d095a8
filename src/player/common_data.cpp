/*
 * Swaps the shared records, saves the player and upgrade records as they are set, and ties the
 * new-player flag to one user id.
 */
#include "player/common_data.h"

#include "platform/system_services.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/upgrade_item_api.h"

namespace lex {

void CommonData::SetDBUser(std::shared_ptr<DBUser> user) {
  // Must come before the move, which leaves `user` empty. After SetRegistering("a"), setting "a"
  // again keeps the flag, while "b" or null clears it.
  if (isRegistering && (!user || user->UserId() != registeredUserId_)) isRegistering = false;
  dbUser = std::move(user);
  PlayerAPI::SaveUserLocaly();
}

void CommonData::SetDBUpgradeItem(std::shared_ptr<DBUpgradeItem> items) {
  dbUpgradeItem = std::move(items);
  UpgradeItemAPI::SaveLocaly();
}

void CommonData::SetRegistering(const std::string& userId) {
  registeredUserId_ = userId;
  isRegistering = true;
}

bool CommonData::IsAndroid() { return platform::App::Get().IsAndroid(); }

void CommonData::Reset() {
  CloudSession::Reset();
  dbUser.reset();
  settingsPrefs.reset();
  dbUpgradeItem.reset();
  customDialogs.reset();
  currLevelPlaying = 1;
  shouldUpdate = false;
  isRegistering = false;
  registeredUserId_.clear();
}

}  // namespace lex
