// AuthController: decides which player record a start ends in (the one on this device, the
// cloud record of this device, of a Facebook or Apple account, or a new one made from a name the
// player types on the sign-in screen), links a running anonymous player to Facebook or Apple
// and merges two records into one when the account already has its own. Every path ends in
// IsAuthenticated, which installs the record and the island upgrades and asks the app to start
// the game. It also lays out the sign-in screen.
//
// It sits beside the game subsystems and tells the app above what it needs by events: start
// the game, show the no-internet dialog (a cloud read failed, so nothing was decided), restart
// the start-up sequence (after tampering).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/step.h"
#include "engine/template.h"
#include "ui/game_behaviour.h"

namespace lex {

class DBUser;
struct AppleDetails;

class AuthController : public engine::ComponentOf<AuthController, GameBehaviour>,
                       public SingleInstance<AuthController> {
 public:
  using UserCallback = std::function<void(std::shared_ptr<DBUser>)>;

  std::string KindName() const override { return "AuthController"; }

  static constexpr float MAX_ZOREL_IMG_HEIGHT = 1000;
  // The shortest and longest name the sign-up form takes, in characters.
  static constexpr int kMinNameLength = 2;
  static constexpr int kMaxNameLength = 20;

  std::string facebookToken;  // the Facebook access token in use; empty until there is one
  // --- scene values
  engine::Ref<engine::SceneObject> loginForm, buttonsObj, zorelImg, nameInput;
  engine::Ref<engine::SceneObject> signUpButton, facebookButton;
  engine::Template facebookCodeDialog;  // the code a Facebook device login asks for

  void Awake() override;
  void Start() override;
  void RemapReferences(const engine::ObjectMap& map) override;

  // --- sign-in at start
  // The sign-in decision (a step on this component); its handle ends when the decision is made
  // or the sign-in screen waits for the player.
  engine::StepHandle InitiateAuth();
  // The action of the sign-up button: checks the typed name, then creates the player.
  void SignUpAnonymous();

  // --- Facebook and Apple
  void LoginWithFacebook();
  void LoginWithApple();
  void LoginWithFacebookCallback(UserCallback callback = nullptr);
  void LoginWithAppleCallback(UserCallback callback = nullptr);
  bool IsLoggedToFacebook() const;
  // The options dialog's Facebook row: logs in when not connected, otherwise disconnects
  // (the picture goes, a two-word name keeps its first word, the Facebook id stays).
  void ConnectOrDisconnetFacebook(UserCallback callback);
  void CreateFacebookUser(UserCallback callback = nullptr);
  void CreateAppleUser(const AppleDetails& details);

  // --- installing a record
  // Installs the record and the upgrade record, asks the app to start the game and checks
  // that the record is not blocked. Nothing for an empty record.
  void IsAuthenticated(std::shared_ptr<DBUser> currUser);
  // False for a blocked record, which shows "USER_BLOCKED" over the sign-in screen.
  bool IsUserValidated(const DBUser* dbUser);

  // Sizes the host character to the room the buttons leave, then refreshes the layout.
  void PrepareAndRefreshCanvases();

  // --- news for the app
  static inline engine::Event<> gameStartRequested;  // GameManager.InitGame
  static inline engine::Event<> signInFailed;        // a cloud read failed: the no-internet dialog
  static inline engine::Event<> restartRequested;    // GameManager.InitAuthIE(true)

 private:
  enum class LocalDecision { Done, Restart };

  engine::Step InitiateAuthIE();
  engine::Step LoadLocalUserIE(std::shared_ptr<DBUser> user, LocalDecision& decision);
  engine::Step CheckUserWithIdIE(std::string deviceId);
  // The record of the Facebook account logged in at start (after the server checked the token).
  engine::Step FindFacebookUserIE();
  engine::Step SignUpIE(std::string name);
  engine::Step IsAuthenticatedIE(std::shared_ptr<DBUser> currUser);
  engine::Step SetAuthUserIE(std::shared_ptr<DBUser> currUser);
  engine::Step SetUserItemsIE(std::shared_ptr<DBUser> currUser);
  engine::Step PrepareAndRefreshCanvasesIE();
  engine::Step LoginWithFacebookIE(UserCallback callback);
  engine::Step CreateFacebookUserIE(UserCallback callback);
  engine::Step LoginWithAppleIE(UserCallback callback);
  engine::Step CreateAppleUserIE(AppleDetails details);
  void ShowError(const std::string& textID);
  // A login from the sign-in screen: a loading dialog while it runs, then the record installed.
  void LoginBehindLoading(void (AuthController::*login)(UserCallback));
  void ShowLoginForm();
  void ForgetLocalUser();
  std::optional<std::string> NameError(const std::string& name) const;
  void WireButtons();

  std::vector<engine::Subscription> listening_;
  bool flowRunning_ = false;  // a sign-up or a Facebook or Apple login is on its way
  engine::StepHandle initiating_;
  engine::StepHandle layingOut_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace lex
