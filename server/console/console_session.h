// Console sessions: the operator key, given once at sign-in, is exchanged for a random session
// token carried by an HttpOnly, SameSite=Strict cookie (Secure behind TLS). A session expires
// after an idle half hour and after twelve hours at most, and carries the CSRF token that every
// state-changing request must send back. Failed sign-ins are counted per client address, and a
// client over the limit waits. Sessions and counts live in the store, so every process of a
// deployment knows them; only a hash of each token is stored.
#pragma once

#include <optional>
#include <string>

#include "server/app/server_context.h"

namespace server::console {

struct Session {
  std::string name;  // the operator's name, for the audit log
  std::string csrf;
  int64_t expiresAt = 0;
};

inline constexpr const char* kSessionCookie = "lexicarta_console";

// Answers the new session's token, or nothing with the HTTP status and message of the refusal.
std::optional<std::string> SignIn(ServerContext& context, const Request& request, const std::string& key,
                                  const std::string& name, int* status, std::string* error);
std::optional<Session> FindSession(ServerContext& context, const Request& request);
void SignOut(ServerContext& context, const Request& request);
// The Set-Cookie value for `token` ("" clears the cookie).
std::string SessionCookie(const Request& request, const std::string& token);

}  // namespace server::console
