// The sign-in decision at start, the sign-up form and the sign-in screen's layout.
#include "accounts/auth_controller.h"

#include "accounts/sign_in_with_apple.h"
#include "backend/auth_service.h"
#include "engine/log.h"
#include "engine/layout_system.h"
#include "engine/runtime.h"
#include "engine/text_measurer.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/layout_components.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/facebook.h"
#include "platform/sound_player.h"
#include "player/auth_api.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/settings_prefs.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/remap.h"
#include "ui/scene_object_extension.h"
#include "ui/text_utils.h"

namespace lex {

namespace {
const char* kLog = "auth";

bool Online() { return platform::Connectivity::Get().IsConnected(); }

// A sign-in button's mark leads the line: on the right in a right-to-left edition.
void LeadWithTheMark(engine::SceneObject* button) {
  const LocalizationManager* language = LocalizationManager::Instance();
  if (!button || !language || !language->IsRTL()) return;
  SceneObjectExtension::MirrorPlace(button->Find("mark"));
  SceneObjectExtension::MirrorPlace(button->Find("text"));
}
}  // namespace

void AuthController::Awake() {
  // An object whose registration is refused neither listens nor wires its buttons, so one event is
  // not handled twice.
  if (!RegisterInstance(this)) return;
  listening_.emplace_back(AuthAPI::userReady, [this](std::shared_ptr<DBUser> user) { IsAuthenticated(user); });
  // The callback gets a record only when the link updated one; in the other cases it gets null,
  // for which IsAuthenticated does nothing.
  listening_.emplace_back(AuthAPI::facebookUserMissing, [this] {
    CreateFacebookUser([this](std::shared_ptr<DBUser> user) { IsAuthenticated(user); });
  });
  WireButtons();
}

void AuthController::Start() {
  platform::FacebookClient& facebook = platform::Facebook::Get();
  // Init may answer after this component is gone, so the callback holds a Ref and tests it before
  // storing the token.
  engine::Ref<AuthController> self = this;
  facebook.Init([self] {
    platform::FacebookClient& client = platform::Facebook::Get();
    client.ActivateApp();
    if (std::optional<platform::FacebookAccessToken> token = client.CurrentAccessToken(); token && self)
      self->facebookToken = token->tokenString;
  });
  // Without a Facebook set up for this build the button could only ever fail.
  SceneObjectExtension::SetActive(facebookButton.get(), facebook.IsAvailable());
  LeadWithTheMark(facebookButton.get());
  // The typed name runs in the edition's direction.
  auto* field = nameInput ? nameInput->GetComponent<engine::InputField>() : nullptr;
  if (field && field->textComponent && LocalizationManager::Instance())
    field->textComponent->isRightToLeft = LocalizationManager::Instance()->IsRTL();
  if (SignInWithApple::instance) LeadWithTheMark(SignInWithApple::instance->signInButton.get());
  const std::string deviceId = platform::Device::Get().DeviceId();
  // An empty id is not stored, because InitiateAuthIE waits until CommonData::deviceId holds
  // something and would go on too early with a wrong test.
  if (!deviceId.empty()) CommonData::deviceId = deviceId;
  PrepareAndRefreshCanvases();
}

void AuthController::RemapReferences(const engine::ObjectMap& map) {
  // Only the references in this list are remapped, so a new scene reference in the class needs its
  // place here too.
  for (engine::Ref<engine::SceneObject>* ref : {&loginForm, &buttonsObj, &zorelImg, &nameInput, &signUpButton,
                                                &facebookButton})
    *ref = Remapped(*ref, map);
}

void AuthController::WireButtons() {
  engine::Ref<AuthController> self = this;
  SceneObjectExtension::AddButtonListener(signUpButton.get(), [self] { if (self) self->SignUpAnonymous(); }, true);
  SceneObjectExtension::AddButtonListener(facebookButton.get(), [self] { if (self) self->LoginWithFacebook(); }, true);
  // A field that hears the return key signs up too.
  if (auto* field = nameInput ? nameInput->GetComponent<engine::InputField>() : nullptr)
    listening_.emplace_back(field->onSubmit, [self](const std::string&) { if (self) self->SignUpAnonymous(); });
}

// --- the decision at start

engine::StepHandle AuthController::InitiateAuth() {
  // A second caller gets the handle of the running decision and can wait for the same end, instead
  // of starting a sign-in beside it.
  if (!initiating_.IsDone()) return initiating_;  // one decision at a time
  initiating_ = StartCoroutine(InitiateAuthIE());
  return initiating_;
}

// Signs in to an account, then picks the source of the record: this device, the Facebook login or
// the cloud record of the device id. The loop runs again only when LoadLocalUserIE has thrown the
// local record away, and then starts from the sign-in.
engine::Step AuthController::InitiateAuthIE() {
  SceneObjectExtension::SetActive(loginForm.get(), false);
  co_await engine::WaitUntil([] { return !CommonData::deviceId.empty(); });
  for (;;) {
    std::shared_ptr<AuthAccount> account = co_await AuthService::SignInAnonymously();
    if (!account) {
      engine::LogWarning(kLog, "no account: the sign-in screen waits for the connection");
      co_return;
    }
    CommonData::authUser = account;
    std::shared_ptr<DBUser> local = PlayerAPI::GetUserLocaly();
    const bool wasOffline = CommonData::settingsPrefs && CommonData::settingsPrefs->WasOffline();
    // Offline, a local record is used in any case. Online, it is used only if the settings do not
    // say the player was offline; otherwise the choice falls to the cloud branches below.
    if (local && !local->UserId().empty() && (!Online() || !wasOffline)) {
      LocalDecision decision = LocalDecision::Done;
      co_await LoadLocalUserIE(local, decision);
      if (decision == LocalDecision::Restart) continue;
      co_return;
    }
    platform::FacebookClient& facebook = platform::Facebook::Get();
    if (facebook.IsInitialized() && facebook.IsLoggedIn()) {
      // The callback of Init in Start may not have stored the token yet, so it is fetched here as
      // well.
      if (facebookToken.empty())
        if (auto token = facebook.CurrentAccessToken()) facebookToken = token->tokenString;
      co_await FindFacebookUserIE();
    } else {
      co_await CheckUserWithIdIE(CommonData::deviceId);
    }
    co_return;
  }
}

// Offline the local record is installed as it is. Online it is checked against the cloud record of
// this device, which can block it, replace it or have it dropped. Restart is set only after
// ForgetLocalUser; the other ways out leave Done, which ends the decision.
engine::Step AuthController::LoadLocalUserIE(std::shared_ptr<DBUser> user, LocalDecision& decision) {
  decision = LocalDecision::Done;
  if (!Online()) {
    IsAuthenticated(user);
    co_return;
  }
  engine::Task<std::optional<DBUser>> lookup = AuthAPI::GetUserByDeviceId(CommonData::deviceId);
  std::optional<DBUser> cloud = co_await lookup;
  // Only an answer that holds no record may wipe the device: a read that failed tells nothing.
  if (lookup.IsFaulted()) {
    engine::LogWarning(kLog, "the cloud record could not be read: " + lookup.Error());
    signInFailed.Invoke();
    co_return;
  }
  // The blocked check comes before the steps that install or wipe a record, so a blocked player
  // leaves the local data untouched.
  if (!IsUserValidated(cloud ? &*cloud : nullptr)) co_return;
  if (!cloud) {
    engine::LogInfo(kLog, "the cloud has no record of this device: the local data goes");
    ForgetLocalUser();
    decision = LocalDecision::Restart;
    co_return;
  }
  // The flag makes the cloud record win over the local one, even under another name, because it is
  // tested before the names. It is cleared first so that the installed record does not carry the
  // request on.
  if (cloud->UpdateUser()) {
    cloud->SetUpdateUser(false);
    IsAuthenticated(std::make_shared<DBUser>(std::move(*cloud)));
    co_return;
  }
  // With "Ann" on the device and "Bob" in the cloud the local record goes, and the next round of
  // InitiateAuthIE chooses anew. With equal names the local record is installed, not the cloud's.
  if (cloud->Username() != user->Username()) {
    engine::LogInfo(kLog, "the cloud record has another name: the local data goes");
    ForgetLocalUser();
    decision = LocalDecision::Restart;
    co_return;
  }
  IsAuthenticated(user);
}

void AuthController::ForgetLocalUser() {
  PlayerAPI::RemoveUserLocaly();
  // The record read from the device goes with it: nothing may save or link it any more.
  CommonData::dbUser.reset();
}

// Ends in one of three ways: a failed read raises signInFailed, a found record is installed, and a
// sure "no record" opens the sign-up form.
engine::Step AuthController::CheckUserWithIdIE(std::string deviceId) {
  engine::Task<std::optional<DBUser>> lookup = AuthAPI::GetUserByDeviceId(deviceId);
  std::optional<DBUser> found = co_await lookup;
  if (lookup.IsFaulted()) {
    // Offering the form now could make a second record beside one the cloud failed to give.
    engine::LogWarning(kLog, "the cloud record could not be read: " + lookup.Error());
    signInFailed.Invoke();
    co_return;
  }
  if (found) IsAuthenticated(std::make_shared<DBUser>(std::move(*found)));
  else ShowLoginForm();
}

void AuthController::ShowLoginForm() {
  SceneObjectExtension::SetActive(loginForm.get(), true);
  PrepareAndRefreshCanvases();
}

// --- the sign-up form

std::optional<std::string> AuthController::NameError(const std::string& name) const {
  // Counts characters, not bytes: a name of 20 Cyrillic letters takes 40 bytes in UTF-8 and still
  // passes. Both limits are allowed lengths themselves.
  const size_t length = engine::DecodeUtf8(name).size();
  if (length < static_cast<size_t>(kMinNameLength) || length > static_cast<size_t>(kMaxNameLength))
    return "ERROR_EMPTY";
  if (!TextUtils::IsValidNameText(name)) return "ERROR_LANG";
  return std::nullopt;
}

void AuthController::SignUpAnonymous() {
  platform::Sound::Get().Play("Button");
  // The button and the return key both lead here, so a second press while a sign-up or login runs
  // must not start another player.
  if (flowRunning_) return;
  auto* field = nameInput ? nameInput->GetComponent<engine::InputField>() : nullptr;
  // Without an input field the name is empty, which NameError turns down as too short.
  const std::string name = field ? field->text : "";
  if (std::optional<std::string> error = NameError(name)) {
    ShowError(*error);
    return;
  }
  StartCoroutine(SignUpIE(name));
}

// The name is taken by value because the step outlives the call that started it. The result of
// CreateUser is not used here; the controller hears of a ready record through the userReady
// listener set in Awake.
engine::Step AuthController::SignUpIE(std::string name) {
  flowRunning_ = true;
  EventController::NewRegisterEvent("Anonymous");
  co_await AuthAPI::CreateUser(name);
  flowRunning_ = false;
}

// The login passed in must call its callback on every way out, with null when it has no record to
// give, because the loading dialog is closed only there.
void AuthController::LoginBehindLoading(void (AuthController::*login)(UserCallback)) {
  // Tested before the dialog opens, so a press during a running flow does not flash a loading
  // dialog.
  if (flowRunning_) return;
  DialogController::DialogAndBlack loading;
  if (DialogController::instance) loading = DialogController::instance->LoadingDialog();
  engine::Ref<AuthController> self = this;
  (this->*login)([self, loading](std::shared_ptr<DBUser> user) {
    if (DialogController::instance)
      DialogController::instance->DestroyDialog(loading.first.get(), loading.second.get(), false, true);
    if (user && self) self->IsAuthenticated(user);
  });
}

void AuthController::ShowError(const std::string& textID) {
  if (!DialogController::instance) return;
  DialogController::instance->GeneralDialog(TextUtils::GetLocalText("OOPS_DIALOG_TITLE"),
                                            TextUtils::GetLocalText(textID), true);
}

// --- the sign-in screen

void AuthController::PrepareAndRefreshCanvases() {
  // A run still waiting is stopped first, so two layouts never work on the same picture; Start and
  // ShowLoginForm can ask for one shortly after the other.
  StopCoroutine(layingOut_);
  layingOut_ = StartCoroutine(PrepareAndRefreshCanvasesIE());
}

engine::Step AuthController::PrepareAndRefreshCanvasesIE() {
  // Until the buttons have been laid out their height is zero, and the room computed below would
  // be too large.
  co_await engine::WaitUntil([this] {
    return SignInWithApple::instance && buttonsObj && buttonsObj->RectSize().y > 0;
  });
  const float room = SignInWithApple::instance->Object()->RectSize().y - buttonsObj->RectSize().y;
  // With a screen 1600 high and buttons of 600 the room is 1000 and the picture gets 800. With
  // 2000 and 500 the share would be 1200, so the limit of 1000 applies. If the buttons take up the
  // whole height the result is not positive and the picture keeps its size.
  const float height = std::min(room * 0.8f, MAX_ZOREL_IMG_HEIGHT);
  if (zorelImg && height > 0) {
    zorelImg->SetSize({zorelImg->RectSize().x, height});
    // The layout element gets the same height, so that a layout pass asking it for its preferred
    // height does not undo SetSize.
    if (auto* element = zorelImg->GetComponent<engine::LayoutElement>()) element->preferredHeight = height;
  }
  // A newer request may stop the step during this wait; the rebuild below is then left to that
  // newer run.
  co_await engine::WaitSeconds(2.5);
  if (engine::Runtime* runtime = Object()->OwnerRuntime()) {
    // The canvases are placed before the rebuilds, which work inside them.
    runtime->Layout().PlaceCanvases();
    if (loginForm) runtime->Layout().Rebuild(*loginForm);
    runtime->Layout().Rebuild(*Object());
  }
}

}  // namespace lex
