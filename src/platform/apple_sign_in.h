// Sign in with Apple: asks the platform for an Apple ID credential with the player's name and
// e-mail. Phones fill it with the system's own sign-in; the desktop opens the system browser on
// the provider's page and collects the result from our server (apple_sign_in_browser.h), whose
// callback route checks the identity token before it hands anything back.
#pragma once

#include <optional>
#include <string>

#include "engine/task.h"
#include "platform/facility.h"

namespace platform {

struct AppleIdCredential {
  std::string user;                      // the stable Apple user id
  std::optional<std::string> givenName;  // only on the first sign-in with this app
  std::optional<std::string> email;      // only on the first sign-in with this app
};

struct AppleSignInResult {
  std::string error;  // empty when a credential came
  std::optional<AppleIdCredential> credential;
  bool Ok() const { return error.empty() && credential && !credential->user.empty(); }
};

class AppleSignInProvider {
 public:
  virtual ~AppleSignInProvider() = default;
  // Whether this platform offers Sign in with Apple.
  virtual bool IsSupported() const = 0;
  virtual engine::Task<AppleSignInResult> LoginWithAppleId(bool askFullName, bool askEmail) = 0;
  // Lets the provider handle its pending callbacks; called once per frame while it is in use.
  virtual void Update() {}
};

// No Sign in with Apple here; the sign-in button hides.
class UnsupportedAppleSignIn : public AppleSignInProvider {
 public:
  bool IsSupported() const override { return false; }
  engine::Task<AppleSignInResult> LoginWithAppleId(bool, bool) override;
};

using AppleSignIn = Facility<AppleSignInProvider, UnsupportedAppleSignIn>;

}  // namespace platform
