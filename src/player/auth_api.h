// AuthAPI: finding the player record of a device or account in the cloud, and creating one.
// Creation binds the record to this device and puts it into the cloud unless the device has
// one already; either way the record goes on to sign-in completion.
#pragma once

#include <memory>
#include <optional>
#include <string>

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

  // Builds a record and creates it; nothing (with a log line) without a name or a device id.
  static void CreateUser(const std::string& username, const std::optional<std::string>& email = std::nullopt,
                         const std::optional<std::string>& fbId = std::nullopt,
                         const std::optional<std::string>& photoURL = std::nullopt);
  // Answers the record handed to sign-in completion: the device's existing cloud record, or
  // `dBUser` bound to this device; nothing when it could not go on.
  static engine::Task<std::shared_ptr<DBUser>> CreateUser(std::shared_ptr<DBUser> dBUser, bool changeUserId = true);
  // Finds the record of a Facebook account (by its user id) for sign-in; answers it, or nothing
  // when the account has none yet.
  static engine::Task<std::optional<DBUser>> GetFacebookUser(const std::string& facebookUserId);

 private:
  static engine::Task<std::optional<DBUser>> FindUserBy(const char* child, const std::string& value);
};

}  // namespace lex
