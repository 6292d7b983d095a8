// CloudSession: what every call to the hosted services carries and shares: the device id, the
// signed-in account with its credential, and whether the services have started. The sign-in
// writes the account; the player layer reaches the same fields through CommonData.
#pragma once

#include <memory>
#include <string>

namespace platform {
struct HttpRequest;
struct HttpResponse;
}  // namespace platform

namespace lex {

// The signed-in account of the hosted authentication service.
struct AuthAccount {
  std::string uid;
  std::string idToken;
  std::string refreshToken;
  bool isAnonymous = true;
};

class CloudSession {
 public:
  CloudSession() = delete;

  static inline std::string deviceId;
  static inline std::shared_ptr<AuthAccount> authUser;
  static inline bool backendConnected = false;

  // Adds the signed-in account's credential to a request; nothing without one.
  static void AddCredential(platform::HttpRequest& request);
  // "HTTP 401: Permission denied" (the service's error text when it gives one), or the
  // network error.
  static std::string DescribeFailure(const platform::HttpResponse& response);
  static void Reset();
};

}  // namespace lex
