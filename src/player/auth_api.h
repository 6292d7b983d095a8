// AuthAPI: finding the player record of a device or account in the cloud, and creating one.
// Creation binds the record to this device and puts it into the cloud unless the device has
// one already; either way the record goes on to sign-in completion. Sign-in completion lives
// in the accounts subsystem above, which hears `userReady` and `facebookUserMissing`.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/task.h"

namespace lex {

class DBUser;

class AuthAPI {
 public:
  AuthAPI() = delete;

  // Nothing (with a log line) for an empty id; the last match when several records match.
  static engine::Task<std::optional<DBUser>> GetUserByDeviceId(const std::string& deviceId);
  static engine::Task<std::optional<DBUser>> GetUserByUserId(const std::string& userId);
  static engine::Task<std::optional<DBUser>> GetUserByFbId(const std::string& fbId);
  static engine::Task<std::optional<DBUser>> GetUserByAppleId(const std::string& appleId);

  // Builds a record and creates it; nothing (with a log line) without a name or a device id.
  static engine::Task<std::shared_ptr<DBUser>> CreateUser(const std::string& username,
                                                          const std::optional<std::string>& email = std::nullopt,
                                                          const std::optional<std::string>& fbId = std::nullopt,
                                                          const std::optional<std::string>& photoURL = std::nullopt);
  // Answers the record handed to sign-in completion: the device's existing cloud record, or
  // `dBUser` bound to this device; nothing when it could not go on.
  static engine::Task<std::shared_ptr<DBUser>> CreateUser(std::shared_ptr<DBUser> dBUser, bool changeUserId = true);
  // Finds the record of a Facebook account (by its user id) for sign-in; answers it, or nothing
  // when the account has none yet (then `facebookUserMissing` asks for one to be made). A lookup
  // that failed answers a failed task and asks for nothing.
  static engine::Task<std::optional<DBUser>> GetFacebookUser(const std::string& facebookUserId);

  // A record for sign-in completion: found for this device, or just created.
  static inline engine::Event<std::shared_ptr<DBUser>> userReady;
  // The Facebook account has no record yet: one should be made from the account's data.
  static inline engine::Event<> facebookUserMissing;

 private:
  static engine::Task<std::optional<DBUser>> FindUserBy(const char* child, const std::string& value);
};

}  // namespace lex
