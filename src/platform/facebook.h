// The Facebook client: logging a player in with read permissions, the access token of that
// login, and Graph API requests made with it. Phones fill it with the provider's own SDK; the
// desktop logs in through the provider's device-login flow (facebook_device_login.h), which asks
// the player to enter a short code on another screen, so a login in progress announces that
// code through `onDeviceCode`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/task.h"
#include "platform/facility.h"

namespace platform {

struct FacebookAccessToken {
  std::string tokenString;
  std::string userId;  // empty when the client does not know it
};

struct FacebookLoginResult {
  bool cancelled = false;
  std::string error;  // empty when the login worked or was cancelled
  std::optional<FacebookAccessToken> token;
  bool Ok() const { return !cancelled && error.empty() && token && !token->tokenString.empty(); }
};

// The answer of a Graph API request: its JSON text, or why there is none.
struct FacebookGraphResult {
  bool cancelled = false;
  std::string error;
  std::string rawResult;
  bool Ok() const { return !cancelled && error.empty() && !rawResult.empty(); }
};

// What a device login asks the player to do: open `verificationUri` and enter `userCode`.
struct FacebookDeviceCode {
  std::string userCode;
  std::string verificationUri;
  double expiresInSeconds = 0;
};

class FacebookClient {
 public:
  virtual ~FacebookClient() = default;

  // Whether the client can log in at all here (set up with an application id).
  virtual bool IsAvailable() const = 0;
  virtual bool IsInitialized() const = 0;
  // Initialises the client; `onInitComplete` runs on the main thread when done.
  virtual void Init(std::function<void()> onInitComplete) = 0;
  // Reports that the application was opened (the provider's app-activation event).
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual std::optional<FacebookAccessToken> CurrentAccessToken() const = 0;
  virtual engine::Task<FacebookLoginResult> LogInWithReadPermissions(std::vector<std::string> permissions) = 0;
  // Gives up a login in progress; it then answers as cancelled.
  virtual void CancelLogIn() = 0;
  virtual void LogOut() = 0;
  // A GET of `query` (a Graph path with its query string, "me?fields=id") against the Graph API.
  virtual engine::Task<FacebookGraphResult> GraphGet(const std::string& query) = 0;

  // A device login wants the player to enter a code (main thread).
  engine::Event<const FacebookDeviceCode&> onDeviceCode;
};

// No Facebook here: never initialised, every login and request fails with a clear error.
class UnavailableFacebook : public FacebookClient {
 public:
  bool IsAvailable() const override { return false; }
  bool IsInitialized() const override { return false; }
  void Init(std::function<void()>) override {}
  void ActivateApp() override {}
  bool IsLoggedIn() const override { return false; }
  std::optional<FacebookAccessToken> CurrentAccessToken() const override { return std::nullopt; }
  engine::Task<FacebookLoginResult> LogInWithReadPermissions(std::vector<std::string>) override;
  void CancelLogIn() override {}
  void LogOut() override {}
  engine::Task<FacebookGraphResult> GraphGet(const std::string&) override;
};

using Facebook = Facility<FacebookClient, UnavailableFacebook>;

}  // namespace platform
