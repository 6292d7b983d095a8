// Installing the chosen record: the player record, the island upgrades, the start of the game
// and the check for a blocked record.
#include "accounts/auth_controller.h"

#include "accounts/tamper_reaction.h"
#include "backend/db_upgrade_item.h"
#include "engine/log.h"
#include "platform/connectivity.h"
#include "player/auth_api.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/settings_prefs.h"
#include "player/upgrade_item_api.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace {
const char* kLog = "auth";
bool Online() { return platform::Connectivity::Get().IsConnected(); }
}  // namespace

// A null record is dropped here, so the coroutine and the steps it awaits may use currUser without
// testing it.
void AuthController::IsAuthenticated(std::shared_ptr<DBUser> currUser) {
  if (!currUser) return;
  StartCoroutine(IsAuthenticatedIE(std::move(currUser)));
}

// The order matters: the record is installed first, a pending block is put on it, the upgrades
// follow, and only then are the listeners of gameStartRequested told. The blocked check runs last,
// so the start is requested for a blocked player too; GameManager::InitGameIE stops short of the
// map for one.
engine::Step AuthController::IsAuthenticatedIE(std::shared_ptr<DBUser> currUser) {
  co_await SetAuthUserIE(currUser);
  // Uses CommonData::dbUser rather than currUser, because SetAuthUserIE may have installed the
  // cloud copy instead.
  if (CommonData::dbUser) TamperReaction::ApplyPendingBlock(*CommonData::dbUser);
  co_await SetUserItemsIE(currUser);
  gameStartRequested.Invoke();
  IsUserValidated(CommonData::dbUser.get());
}

engine::Step AuthController::SetAuthUserIE(std::shared_ptr<DBUser> currUser) {
  std::shared_ptr<SettingsPrefs> settings = CommonData::settingsPrefs;
  // The cloud is asked only when the device is online now and the settings say it was offline
  // before. Otherwise the given record is installed as it is.
  if (!Online() || !settings || !settings->WasOffline()) {
    CommonData::SetDBUser(currUser);
    co_return;
  }
  settings->SetWasOffline(false);
  engine::Task<std::optional<DBUser>> lookup = AuthAPI::GetUserByDeviceId(CommonData::deviceId);
  std::optional<DBUser> cloud = co_await lookup;
  if (lookup.IsFaulted()) {
    // Unread, the cloud copy may hold progress from another device: compare at the next save.
    engine::LogWarning(kLog, "the cloud copy could not be read; reconciling at the next save");
    settings->SetWasOffline(true);
    CommonData::SetDBUser(currUser);
    co_return;
  }
  // The higher level wins and a tie keeps the device's record: cloud 12 against device 9 installs
  // the cloud copy, 9 against 9 installs currUser.
  if (cloud && cloud->CurrentLevel() > currUser->CurrentLevel()) {
    CommonData::SetDBUser(std::make_shared<DBUser>(std::move(*cloud)));
    PlayerAPI::SaveUser();
    co_return;
  }
  CommonData::SetDBUser(currUser);
}

engine::Step AuthController::SetUserItemsIE(std::shared_ptr<DBUser> currUser) {
  std::optional<DBUpgradeItem> items = UpgradeItemAPI::GetLocaly();
  // The copy on the device goes first; the online one is read only when there is none and the
  // record has a user id to look up.
  if (!items && Online() && !currUser->UserId().empty()) {
    engine::Task<std::optional<DBUpgradeItem>> lookup = UpgradeItemAPI::GetOnline(currUser->UserId());
    items = co_await lookup;
  }
  // With no copy found, default upgrades are installed, so dbUpgradeItem is not null after this
  // step.
  CommonData::SetDBUpgradeItem(std::make_shared<DBUpgradeItem>(items ? std::move(*items) : DBUpgradeItem()));
}

// A missing record counts as valid; only one marked as blocked gives false, along with the sign-in
// screen and the dialog opened from its callback.
bool AuthController::IsUserValidated(const DBUser* dbUser) {
  if (!dbUser || !dbUser->BlockUser()) return true;
  engine::LogWarning(kLog, "the player record is blocked");
  if (ScreenController::instance) {
    ScreenController::instance->OpenScreen(ScreenController::Screens::AuthCanvas, [] {
      if (DialogController::instance)
        DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"),
                                                  TextUtils::GetLocalText("USER_BLOCKED"), true);
    });
  }
  return false;
}

}  // namespace lex
