// The desktop's Facebook client: the provider's device-login flow and Graph API requests over
// the web requests facility. A login asks the provider for a short code, announces it (the game
// shows it with the address to visit on another screen), then polls until the player has
// entered it, the code expires or the login is given up. The token lives for the process only.
//
// Settings: "facebookAppId" and "facebookClientToken" (the application's client token, a
// setting of the data folder, never of content/), "facebookGraphUrl" (the Graph API's address,
// https://graph.facebook.com by default; tests point it at a stand-in). Without an application
// id the client is not available and the sign-in button hides.
#pragma once

#include <memory>
#include <string>

#include "platform/facebook.h"
#include "platform/runtime_step.h"
#include "platform/web_requests.h"

namespace platform {

class Settings;

class DeviceLoginFacebook : public FacebookClient {
 public:
  struct Options {
    std::string appId;
    std::string clientToken;
    std::string graphUrl = "https://graph.facebook.com";
    static Options From(const Settings& settings);
  };

  DeviceLoginFacebook(engine::Runtime& runtime, Options options);
  ~DeviceLoginFacebook() override;

  bool IsAvailable() const override { return !options_.appId.empty() && !options_.clientToken.empty(); }
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;
  bool IsLoggedIn() const override { return token_.has_value(); }
  std::optional<FacebookAccessToken> CurrentAccessToken() const override { return token_; }
  engine::Task<FacebookLoginResult> LogInWithReadPermissions(std::vector<std::string> permissions) override;
  void CancelLogIn() override { cancelled_ = true; }
  void LogOut() override { token_.reset(); }
  engine::Task<FacebookGraphResult> GraphGet(const std::string& query) override;

 private:
  engine::Step LoginIE(std::vector<std::string> permissions, engine::TaskSource<FacebookLoginResult> result);
  HttpRequest AppPost(const std::string& path, const std::string& form) const;
  std::string AppToken() const { return options_.appId + "|" + options_.clientToken; }

  engine::Runtime& runtime_;
  Options options_;
  bool initialized_ = false;
  bool cancelled_ = false;
  bool loggingIn_ = false;
  std::optional<FacebookAccessToken> token_;
  std::unique_ptr<RuntimeStep> login_;  // last: stops before the fields it uses go
};

}  // namespace platform
