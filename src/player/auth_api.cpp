/*
 * Finds player records in the cloud by a single field and creates new ones. The lookups share
 * FindUserBy, and both CreateUser overloads end in the CreateUserIE step, which looks for a record
 * of this device before writing one. Outcomes travel two ways: the returned task answers the
 * caller, while userReady or facebookUserMissing tells the subscribers how sign-in goes on. Where
 * an event is raised, it comes before the task is completed.
 */
#include "player/auth_api.h"

#include "player/common_data.h"
#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/game_step.h"
#include "engine/log.h"
#include "player/db_user.h"
#include "ui/dialog_controller.h"

namespace lex {

namespace {
const char* kLog = "auth";

// Sign-in completion installs the record and the upgrade record and starts the game.
void IsAuthenticated(const std::shared_ptr<DBUser>& user) { AuthAPI::userReady.Invoke(user); }

// A loading dialog for the life of the step that holds it.
class LoadingWhile {
 public:
  LoadingWhile() {
    if (DialogController::instance) dialog_ = DialogController::instance->LoadingDialog();
  }
  // The controller is looked up again rather than remembered, as the instance may change while the
  // step is suspended.
  ~LoadingWhile() {
    if (DialogController::instance)
      DialogController::instance->DestroyDialog(dialog_.first.get(), dialog_.second.get(), false, true);
  }
  LoadingWhile(const LoadingWhile&) = delete;

 private:
  DialogController::DialogAndBlack dialog_;
};

// Every way out sets the result, with null for failure, so the waiting caller always gets an
// answer. Offline, the lookup and the write are skipped and the record goes to sign-in completion
// as it is.
engine::Step CreateUserIE(std::shared_ptr<DBUser> user, bool changeUserId,
                          engine::TaskSource<std::shared_ptr<DBUser>> result) {
  // Lives in the coroutine's frame, so each co_return below takes the dialog down.
  LoadingWhile loading;
  if (!user || CommonData::deviceId.empty()) {
    result.SetResult(nullptr);
    co_return;
  }
  user->SetDeviceId(CommonData::deviceId);
  // With changeUserId false the record keeps its own id, which the next check requires to be
  // non-empty.
  if (changeUserId) user->SetUserId(DatabaseManager::GetUniqueKey());
  if (user->UserId().empty() || user->DeviceId().empty()) {
    engine::LogError(kLog, "a new player record needs a user id and a device id");
    result.SetResult(nullptr);
    co_return;
  }
  if (DatabaseManager::IsOnline()) {
    engine::Task<std::optional<DBUser>> lookup = AuthAPI::GetUserByDeviceId(CommonData::deviceId);
    std::optional<DBUser> existing = co_await lookup;
    // A failed lookup doesn't show that the device has no record, so creation stops here rather
    // than risk writing a second one.
    if (lookup.IsFaulted()) {
      result.SetResult(nullptr);
      co_return;
    }
    // The existing record wins: the one passed in, with any fresh user id, is dropped and nothing
    // is written.
    if (existing) {
      engine::LogInfo(kLog, "user already exists!");
      auto found = std::make_shared<DBUser>(std::move(*existing));
      IsAuthenticated(found);
      result.SetResult(found);
      co_return;
    }
    std::optional<DatabaseReference> users = DBPaths::GetPath(DBPaths::Paths::Users);
    if (!users) {
      engine::LogError(kLog, "the database paths are not set");
      result.SetResult(nullptr);
      co_return;
    }
    // The user id is also the key under the users path, so it must be final by now.
    engine::Task<bool> write = DatabaseManager::SetData(*users, *user, user->UserId());
    if (DialogController::instance) DialogController::instance->LoadingDialog(write);
    co_await write;
    if (write.IsFaulted()) {
      result.SetResult(nullptr);
      co_return;
    }
    // Reached only after a successful write; an existing record or an offline one is not marked as
    // registering.
    CommonData::SetRegistering(user->UserId());
  }
  IsAuthenticated(user);
  result.SetResult(user);
}
}  // namespace

// Without a users path the answer is a completed empty task, not a failed one.
engine::Task<std::optional<DBUser>> AuthAPI::FindUserBy(const char* child, const std::string& value) {
  std::optional<DatabaseReference> users = DBPaths::GetPath(DBPaths::Paths::Users);
  if (!users) {
    engine::LogError(kLog, "the database paths are not set");
    return engine::Task<std::optional<DBUser>>::FromResult(std::nullopt);
  }
  return DatabaseManager::GetData<DBUser>(*users, "", child, value);
}

// The empty id is stopped before the query, so it can't match a record whose field is empty.
engine::Task<std::optional<DBUser>> AuthAPI::GetUserByDeviceId(const std::string& deviceId) {
  if (deviceId.empty()) {
    engine::LogError(kLog, "deviceId is null or empty: " + deviceId);
    return engine::Task<std::optional<DBUser>>::FromResult(std::nullopt);
  }
  return FindUserBy("DeviceId", deviceId);
}

engine::Task<std::optional<DBUser>> AuthAPI::GetUserByUserId(const std::string& userId) {
  if (userId.empty()) {
    engine::LogError(kLog, "userId is null or empty: " + userId);
    return engine::Task<std::optional<DBUser>>::FromResult(std::nullopt);
  }
  return FindUserBy("UserId", userId);
}

// An empty id is answered at once, with no query.
engine::Task<std::optional<DBUser>> AuthAPI::GetUserByFbId(const std::string& fbId) {
  if (fbId.empty()) return engine::Task<std::optional<DBUser>>::FromResult(std::nullopt);
  return FindUserBy("FbId", fbId);
}

engine::Task<std::optional<DBUser>> AuthAPI::GetUserByAppleId(const std::string& appleId) {
  if (appleId.empty()) return engine::Task<std::optional<DBUser>>::FromResult(std::nullopt);
  return FindUserBy("AppleId", appleId);
}

engine::Task<std::shared_ptr<DBUser>> AuthAPI::CreateUser(const std::string& username,
                                                          const std::optional<std::string>& email,
                                                          const std::optional<std::string>& fbId,
                                                          const std::optional<std::string>& photoURL) {
  // Checked before the record is built; the overload below repeats the device id check for records
  // that come from elsewhere.
  if (username.empty() || CommonData::deviceId.empty()) {
    engine::LogError(
        kLog, "cannot create a player: username \"" + username + "\", deviceId \"" + CommonData::deviceId + "\"");
    return engine::Task<std::shared_ptr<DBUser>>::FromResult(nullptr);
  }
  return CreateUser(std::make_shared<DBUser>(username, email, fbId, photoURL), true);
}

// The step completes the same task through its copy of the source.
engine::Task<std::shared_ptr<DBUser>> AuthAPI::CreateUser(std::shared_ptr<DBUser> dBUser, bool changeUserId) {
  engine::TaskSource<std::shared_ptr<DBUser>> result;
  // A step that was not started will never set the result, so it is set here; otherwise the caller
  // would wait forever.
  if (!StartGameStep(CreateUserIE(std::move(dBUser), changeUserId, result))) result.SetResult(nullptr);
  return result.GetTask();
}

// Three outcomes: an error is passed on with no event, a found record raises userReady, and an
// empty answer raises facebookUserMissing.
engine::Task<std::optional<DBUser>> AuthAPI::GetFacebookUser(const std::string& facebookUserId) {
  engine::TaskSource<std::optional<DBUser>> result;
  GetUserByFbId(facebookUserId).ContinueWith([result](const engine::Task<std::optional<DBUser>>& lookup) mutable {
    if (lookup.IsFaulted()) {
      result.SetError(lookup.Error());
      return;
    }
    // Copied because the lookup is const here; the event gets a further copy, so the task's answer
    // can be moved out afterwards.
    std::optional<DBUser> found = lookup.Result();
    if (found)
      IsAuthenticated(std::make_shared<DBUser>(*found));
    else
      facebookUserMissing.Invoke();
    result.SetResult(std::move(found));
  });
  return result.GetTask();
}

}  // namespace lex
