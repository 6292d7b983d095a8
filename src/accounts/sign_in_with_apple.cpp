/*
 * Connects the Apple button to AuthController::LoginWithApple and turns the platform's sign-in
 * result into AppleDetails for a callback. Awake wires the button, and Start finds out whether the
 * platform supports the sign-in and hides the button if not. Update then drives the provider only
 * where it is supported. login checks the support itself, so it does not depend on Start having
 * run.
 */
#include "accounts/sign_in_with_apple.h"

#include "accounts/auth_controller.h"
#include "engine/log.h"
#include "platform/apple_sign_in.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"

namespace lex {

void SignInWithApple::Awake() {
  // A component that fails to register as the single instance adds no listener, so one tap does
  // not start two logins.
  if (!RegisterInstance(this)) return;
  SceneObjectExtension::AddButtonListener(
      signInButton.get(),
      [] {
        if (AuthController::instance) AuthController::instance->LoginWithApple();
      },
      true);
}

void SignInWithApple::Start() {
  supported_ = platform::AppleSignIn::Get().IsSupported();
  if (supported_) return;
  SceneObjectExtension::SetActive(signInButton.get(), false);
  // The canvases are laid out again after the button is hidden, so the layout takes its absence
  // into account.
  if (AuthController::instance) AuthController::instance->PrepareAndRefreshCanvases();
}

void SignInWithApple::Update() {
  if (supported_) platform::AppleSignIn::Get().Update();
}

void SignInWithApple::RemapReferences(const engine::ObjectMap& map) { signInButton = Remapped(signInButton, map); }

// The callback gets nullopt on each failure. Without platform support it runs before login
// returns; otherwise it runs from the task's continuation, so callers must cope with both.
void SignInWithApple::login(std::function<void(std::optional<AppleDetails>)> callback) {
  platform::AppleSignInProvider& provider = platform::AppleSignIn::Get();
  if (!provider.IsSupported()) {
    engine::LogWarning("apple", "sign in with Apple is not offered here");
    callback(std::nullopt);
    return;
  }
  provider.LoginWithAppleId(true, true)
      .ContinueWith([callback = std::move(callback)](const engine::Task<platform::AppleSignInResult>& task) {
        const platform::AppleSignInResult result = task.Result();
        if (!result.Ok()) {
          // A failed result may carry no error text; the fallback keeps the log line meaningful.
          const std::string error = result.error.empty() ? "no Apple ID credential came" : result.error;
          engine::LogWarning("apple", "sign in with Apple failed: " + error);
          callback(std::nullopt);
          return;
        }
        // The credential is read without a test of its own, relying on Ok() having passed above.
        callback(AppleDetails{result.credential->user, result.credential->givenName, result.credential->email});
      });
}

}  // namespace lex
