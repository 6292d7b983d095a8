// AuthService: the client of the hosted authentication service, which gives this device its
// anonymous account. The account's session (its id and refresh token) is kept in the session
// store, so a later start signs in to the same account by refreshing the token; a new account
// (bound to the device id) is made only when there is no session or the service no longer
// knows it. While signed in, the id token is refreshed before it expires. The account becomes
// CloudSession::authUser, whose credential every cloud call carries.
#pragma once

#include <memory>

#include "backend/cloud_session.h"
#include "engine/task.h"

namespace lex {

class AuthService {
 public:
  AuthService() = delete;

  static constexpr const char* kSessionKey = "Session";

  // The signed-in account; nothing offline or when the service cannot be reached or refuses
  // (never a half-made account). Sign-ins asked for while one runs share its answer.
  static engine::Task<std::shared_ptr<AuthAccount>> SignInAnonymously();

  // Back to the state of a fresh process (tests).
  static void ResetForTests();
};

}  // namespace lex
