/*
 * Joins a Facebook or Apple identity to a player record, and holds the waiting dialog shown
 * meanwhile. LinkAccountIE reads the identity's cloud record first, then compares it with
 * CommonData::dbUser to choose between updating, creating, installing and merging. The caller
 * supplies the update and creation as callbacks, so the choice is the same for both identities.
 * CommonData::dbUser is the shared state: a merge may replace it, so it is read again afterwards.
 */
#include "accounts/account_linking.h"

#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "engine/log.h"
#include "player/auth_api.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

const char* kLog = "linking";

engine::Task<std::optional<DBUser>> FindIdentityRecord(const IdentityLink& link) {
  return link.kind == IdentityLink::Kind::Facebook ? AuthAPI::GetUserByFbId(link.id) : AuthAPI::GetUserByAppleId(link.id);
}

void RemoveCloudRecord(const std::string& userId) {
  std::optional<DatabaseReference> users = DBPaths::GetPath(DBPaths::Paths::Users);
  if (!users || userId.empty()) return;
  engine::LogInfo(kLog, "the record " + userId + " is merged away");
  DatabaseManager::RemoveData(*users, userId);
}

// Both records exist: the one further on the map survives under the current ids.
void Merge(DBUser found, const std::shared_ptr<DBUser>& current) {
  if (found.CurrentLevel() > current->CurrentLevel()) {
    // The old id is kept before SetUserId overwrites it, as it names the node to remove. With
    // found at level 12 and current at 9, found takes the current ids and its former node goes. If
    // both ids were equal, removing that node would delete the survivor's own.
    const std::string formerUserId = found.UserId();
    found.SetDeviceId(current->DeviceId());
    found.SetUserId(current->UserId());
    CommonData::SetDBUser(std::make_shared<DBUser>(std::move(found)));
    if (formerUserId != current->UserId()) RemoveCloudRecord(formerUserId);
    return;
  }
  if (found.UserId() != current->UserId()) RemoveCloudRecord(found.UserId());
}

}  // namespace

engine::Step LinkAccountIE(IdentityLink link, LinkResult& result) {
  result = LinkResult::Failed;
  // The task stays in a variable because an empty answer alone cannot tell "no record" from "the
  // read failed"; IsFaulted does.
  engine::Task<std::optional<DBUser>> lookup = FindIdentityRecord(link);
  std::optional<DBUser> found = co_await lookup;
  if (lookup.IsFaulted()) {
    engine::LogWarning(kLog, "the identity's record could not be read: " + lookup.Error());
    co_return;
  }
  std::shared_ptr<DBUser> current = CommonData::dbUser;
  if (!found) {
    // The current player becomes the identity's player. A new record is made only when there
    // is none: one made over the current record would put its progress back to the start.
    if (current) {
      link.update(*current);
      result = LinkResult::Updated;
    } else {
      co_await link.makeNew();
      result = LinkResult::Created;
    }
    co_return;
  }
  if (!current) {
    co_await AuthAPI::CreateUser(std::make_shared<DBUser>(std::move(*found)), false);
    result = LinkResult::Installed;
    co_return;
  }
  Merge(std::move(*found), current);
  // Merge may have put another record in CommonData, so current could be the losing one here.
  link.update(*CommonData::dbUser);
  result = LinkResult::Updated;
}

WaitingDialog::WaitingDialog() {
  if (DialogController::instance)
    close_ = DialogController::instance->GeneralDialog(TextUtils::GetLocalText("LOADING"),
                                                       TextUtils::GetLocalText("LOADING_DATA_NO_EXIT"), false,
                                                       nullptr, nullptr, std::nullopt, std::nullopt, false, true, true);
}

void WaitingDialog::Close() {
  // close_ is emptied before the call, so the destructor does nothing after an explicit Close.
  if (close_) std::exchange(close_, nullptr)();
}

}  // namespace lex
