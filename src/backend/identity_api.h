// IdentityAPI: shows a linked identity to our server, which checks it with its provider and
// records it as verified for the signed-in account. Until then the cloud refuses to find or
// write records by that identity. (Apple identities arrive verified: the server checks them
// when the browser sign-in ends.)
#pragma once

#include <optional>
#include <string>

#include "engine/task.h"

namespace lex {

class IdentityAPI {
 public:
  IdentityAPI() = delete;

  // The Facebook user id the server vouched for; nothing when the provider refused the token;
  // a failed task when the server could not be reached or answered something else.
  static engine::Task<std::optional<std::string>> VerifyFacebook(const std::string& accessToken);
};

}  // namespace lex
