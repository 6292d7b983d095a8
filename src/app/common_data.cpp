#include "app/common_data.h"

#include "app/game_behaviour.h"
#include "platform/system_services.h"

namespace lex {

void CommonData::SetDBUser(std::shared_ptr<DBUser> user) {
  dbUser = std::move(user);
  GameBehaviour::Debugy("CommonData: saving the player record on the device is not built yet");
}

void CommonData::SetDBUpgradeItem(std::shared_ptr<DBUpgradeItem> items) {
  dbUpgradeItem = std::move(items);
  GameBehaviour::Debugy("CommonData: saving the upgrade record on the device is not built yet");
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
