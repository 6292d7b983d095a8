// SignInWithApple: the sign-in screen's Apple button and the door to the platform's Sign in
// with Apple. Where the platform offers none the button hides (and the screen is laid out
// again without it); where it does, the provider handles its callbacks once per frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/game_behaviour.h"

namespace lex {

// The identity an Apple sign-in gave: the Apple user id, the given name and the e-mail (both
// only on the first sign-in with this app).
struct AppleDetails {
  std::string UserId;
  std::optional<std::string> FullName;
  std::optional<std::string> Email;
};

class SignInWithApple : public engine::ComponentOf<SignInWithApple, GameBehaviour>,
                        public SingleInstance<SignInWithApple> {
 public:
  std::string KindName() const override { return "SignInWithApple"; }

  engine::Ref<engine::SceneObject> signInButton;  // scene value

  void Awake() override;
  void Start() override;
  void Update() override;
  void RemapReferences(const engine::ObjectMap& map) override;

  // Asks the platform for an Apple ID credential with the full name and the e-mail; answers
  // the details, or nothing on any failure (with a log line that says why).
  void login(std::function<void(std::optional<AppleDetails>)> callback);

 private:
  bool supported_ = false;
};

}  // namespace lex
