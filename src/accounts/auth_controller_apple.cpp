// Sign in with Apple: the identity the platform gives, and finding or making its record.
#include <random>

#include "accounts/account_linking.h"
#include "accounts/auth_controller.h"
#include "accounts/sign_in_with_apple.h"
#include "platform/sound_player.h"
#include "player/auth_api.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"

namespace lex {

void AuthController::LoginWithApple() { LoginBehindLoading(&AuthController::LoginWithAppleCallback); }

void AuthController::LoginWithAppleCallback(UserCallback callback) {
  platform::Sound::Get().Play("Button");
  // A refused start still answers with null, since LoginBehindLoading closes its dialog only in
  // the callback.
  if (flowRunning_ || !SignInWithApple::instance) {
    if (callback) callback(nullptr);
    return;
  }
  StartCoroutine(LoginWithAppleIE(std::move(callback)));
}

engine::Step AuthController::LoginWithAppleIE(UserCallback callback) {
  flowRunning_ = true;
  std::optional<AppleDetails> details;
  bool answered = false;
  // The answer is written into locals of this step, which must therefore stay at the wait below
  // until answered is set. An empty answer counts as a failure and shows the error.
  SignInWithApple::instance->login([&details, &answered](std::optional<AppleDetails> given) {
    details = std::move(given);
    answered = true;
  });
  co_await engine::WaitUntil([&answered] { return answered; });
  if (details) co_await CreateAppleUserIE(std::move(*details));
  else ShowError("ERROR_LINK");
  flowRunning_ = false;
  // The record is installed by the link itself (its save or its creation), never by the caller.
  if (callback) callback(nullptr);
}

void AuthController::CreateAppleUser(const AppleDetails& details) { StartCoroutine(CreateAppleUserIE(details)); }

engine::Step AuthController::CreateAppleUserIE(AppleDetails details) {
  std::string name = details.FullName.value_or("");
  // Both ends are included, so the names run from "guest0" to "guest1499" and can repeat; the
  // record is looked up by the Apple id, not by this name.
  if (name.empty()) name = "guest" + std::to_string(std::uniform_int_distribution<int>(0, 1499)(random_));
  std::string email = details.Email.value_or("");
  // "default" stands for no e-mail: a new record stores it, while update skips it and so keeps an
  // address the record already has.
  if (email.empty()) email = "default";
  const std::string id = details.UserId;
  WaitingDialog waiting;

  IdentityLink link;
  link.kind = IdentityLink::Kind::Apple;
  link.id = id;
  // Both callbacks refer to locals of this step, which stay alive because the step waits for
  // LinkAccountIE to end.
  link.update = [&](DBUser& current) {
    current.SetUsername(name);
    if (email != "default") current.SetEmail(email);
    current.SetAppleId(id);
    PlayerAPI::SaveUser();
  };
  link.makeNew = [&]() -> engine::Task<std::shared_ptr<DBUser>> {
    EventController::NewRegisterEvent("Apple");
    // Without a device id no creation is asked for; the task returned is already finished, so
    // LinkAccountIE does not hang on it.
    if (CommonData::deviceId.empty()) return engine::Task<std::shared_ptr<DBUser>>::FromResult(nullptr);
    return AuthAPI::CreateUser(std::make_shared<DBUser>(name, email, std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, id),
                               true);
  };
  LinkResult result = LinkResult::Failed;
  co_await LinkAccountIE(link, result);
  // Closed by hand rather than at the end of the step, so the error dialog does not open while the
  // waiting dialog is still up.
  waiting.Close();
  if (result == LinkResult::Failed) ShowError("ERROR_LINK");
}

}  // namespace lex
