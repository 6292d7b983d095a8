// The desktop's Sign in with Apple: our server starts a sign-in for the signed-in player and
// names the provider's authorize address (with the server's own callback route as the redirect
// target and a one-time state), the system browser opens it, and the game collects the result
// from the server by that state once the player has signed in there. The server checks the
// provider's identity token before it hands the Apple user id back, so what arrives here is
// already verified.
//
// Settings: "appleSignIn" ("true" once the server is set up for it; otherwise the button hides).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/apple_sign_in.h"
#include "platform/runtime_step.h"
#include "platform/web_requests.h"

namespace platform {

class BrowserAppleSignIn : public AppleSignInProvider {
 public:
  struct Options {
    std::string serverUrl;
    bool enabled = false;
    double pollSeconds = 2;
    double waitSeconds = 600;  // how long the player has to sign in in the browser
    // Adds the signed-in player's credential to a request to our server.
    std::function<void(HttpRequest&)> addCredential;
  };

  BrowserAppleSignIn(engine::Runtime& runtime, Options options);
  ~BrowserAppleSignIn() override;

  bool IsSupported() const override { return options_.enabled; }
  engine::Task<AppleSignInResult> LoginWithAppleId(bool askFullName, bool askEmail) override;

 private:
  engine::Step LoginIE(engine::TaskSource<AppleSignInResult> result);
  HttpRequest ToServer(const std::string& method, const std::string& path) const;

  engine::Runtime& runtime_;
  Options options_;
  bool running_ = false;
  std::unique_ptr<RuntimeStep> login_;  // last: stops before the fields it uses go
};

}  // namespace platform
