// Facebook: logging in, reading the account's name and picture through the Graph API, finding
// or making its record, and the options dialog's connect and disconnect.
#include "accounts/account_linking.h"
#include "accounts/auth_controller.h"
#include "accounts/facebook_code_dialog.h"
#include <nlohmann/json.hpp>
#include "backend/identity_api.h"
#include "backend/json_form.h"
#include "engine/log.h"
#include "platform/facebook.h"
#include "platform/sound_player.h"
#include "player/auth_api.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

const char* kLog = "facebook";

// The text member `name` of an object, or nothing.
std::optional<std::string> TextMember(const JsonValue& object, const char* name) {
  auto it = object.is_object() ? object.find(name) : object.end();
  // A member of another type counts as missing: {"id": 17} gives nothing, {"id": "17"} gives the
  // text.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The picture address of a "me/picture" answer: its member "url" inside "data".
std::optional<std::string> PictureAddress(const platform::FacebookGraphResult& result) {
  if (!result.Ok()) return std::nullopt;
  std::shared_ptr<JsonValue> json = ParseJson(result.rawResult);
  // The test comes before the square brackets because these would add a missing "data" to the
  // value instead of reporting it.
  if (!json || !json->is_object() || !json->contains("data")) return std::nullopt;
  return TextMember((*json)["data"], "url");
}

}  // namespace

bool AuthController::IsLoggedToFacebook() const {
  // The picture address counts as well because CreateFacebookUserIE logs the client out once it
  // has read the account, so the client alone would soon say no.
  return platform::Facebook::Get().IsLoggedIn() || (CommonData::dbUser && !CommonData::dbUser->PhotoUrl().empty());
}

engine::Step AuthController::FindFacebookUserIE() {
  // The cloud finds records by a Facebook id only once the server has checked the token.
  engine::Task<std::optional<std::string>> verify = IdentityAPI::VerifyFacebook(facebookToken);
  std::optional<std::string> facebookUserId = co_await verify;
  // A check that could not be made differs from a token that was refused: the first reports
  // signInFailed and decides nothing, the second falls back to the record of this device.
  if (verify.IsFaulted()) {
    signInFailed.Invoke();
    co_return;
  }
  if (!facebookUserId) {
    platform::Facebook::Get().LogOut();  // a token the provider refuses is of no use
    co_await CheckUserWithIdIE(CommonData::deviceId);
    co_return;
  }
  engine::Task<std::optional<DBUser>> lookup = AuthAPI::GetFacebookUser(*facebookUserId);
  // Only a failure is handled here. The record found, or the news that there is none, is taken up
  // by the userReady and facebookUserMissing listeners set in Awake.
  co_await lookup;
  if (lookup.IsFaulted()) signInFailed.Invoke();
}

void AuthController::LoginWithFacebook() { LoginBehindLoading(&AuthController::LoginWithFacebookCallback); }

void AuthController::LoginWithFacebookCallback(UserCallback callback) {
  platform::Sound::Get().Play("Button");
  if (flowRunning_) {
    // The null answer lets LoginBehindLoading take its dialog down even though no login was
    // started.
    if (callback) callback(nullptr);
    return;
  }
  StartCoroutine(LoginWithFacebookIE(std::move(callback)));
}

engine::Step AuthController::LoginWithFacebookIE(UserCallback callback) {
  flowRunning_ = true;
  platform::FacebookClient& facebook = platform::Facebook::Get();
  FacebookCodeDialog codeDialog(facebook);  // shows the code of a device login while it waits
  platform::FacebookLoginResult login = co_await facebook.LogInWithReadPermissions({"public_profile", "email"});
  codeDialog.Close();
  flowRunning_ = false;
  if (!login.Ok()) {
    // A player who cancelled gets no error dialog, only the null answer.
    if (!login.cancelled) {
      engine::LogWarning(kLog, "login failed: " + (login.error.empty() ? "no access token" : login.error));
      ShowError("ERROR_LINK");
    }
    if (callback) callback(nullptr);
    co_return;
  }
  // Stored before the next call because CreateFacebookUserIE takes its token from this member, not
  // from an argument.
  facebookToken = login.token->tokenString;
  CreateFacebookUser(std::move(callback));
}

void AuthController::CreateFacebookUser(UserCallback callback) {
  StartCoroutine(CreateFacebookUserIE(std::move(callback)));
}

// Reads the picture and the account, has the server confirm the token, and only then links. Every
// way out passes through answer, so a waiting caller always hears back, with null on failure.
engine::Step AuthController::CreateFacebookUserIE(UserCallback callback) {
  auto answer = [&callback](std::shared_ptr<DBUser> user) {
    if (callback) callback(std::move(user));
  };
  if (facebookToken.empty()) {
    answer(nullptr);
    co_return;
  }
  platform::FacebookClient& facebook = platform::Facebook::Get();
  // The copy makes the picture, the account and the server check use one and the same token, even
  // if the member changes during a wait.
  const std::string token = facebookToken;
  // The picture is optional: if it cannot be read the link goes on without one, whereas a missing
  // name or id ends it.
  std::optional<std::string> picture = PictureAddress(
      co_await facebook.GraphGet("me/picture?access_token=" + token + "&redirect=false&width=200&height=200"));
  WaitingDialog waiting;
  // The id is not among the fields asked for, as the Graph API returns it unasked.
  platform::FacebookGraphResult me = co_await facebook.GraphGet("/me?access_token=" + token + "&fields=name,email");
  if (facebook.IsInitialized()) facebook.LogOut();  // no Facebook login is kept beyond this flow
  std::shared_ptr<JsonValue> json = me.Ok() ? ParseJson(me.rawResult) : nullptr;
  std::optional<std::string> name = json ? TextMember(*json, "name") : std::nullopt;
  std::optional<std::string> id = json ? TextMember(*json, "id") : std::nullopt;
  if (!name || !id || name->empty() || id->empty()) {
    engine::LogWarning(kLog, "the account's name and id did not come: " + (me.error.empty() ? me.rawResult : me.error));
    waiting.Close();
    ShowError("ERROR_LINK");
    answer(nullptr);
    co_return;
  }
  // An account may come without an e-mail; "default" then marks the gap, and update below leaves
  // the record's own address alone.
  const std::string email = json->contains("email") ? TextMember(*json, "email").value_or("default") : "default";
  engine::Task<std::optional<std::string>> verify = IdentityAPI::VerifyFacebook(token);
  std::optional<std::string> verified = co_await verify;
  // The id read by the client must equal the one the server got from the token. An empty server
  // answer is unequal too, because id is known to hold a value here.
  if (verify.IsFaulted() || verified != id) {
    engine::LogWarning(kLog, "the server did not vouch for the Facebook account " + *id);
    waiting.Close();
    ShowError("ERROR_LINK");
    answer(nullptr);
    co_return;
  }

  IdentityLink link;
  link.kind = IdentityLink::Kind::Facebook;
  link.id = *id;
  // The callbacks refer to name, id, email and picture in this step, so the step has to wait for
  // LinkAccountIE before it ends.
  link.update = [&](DBUser& current) {
    current.SetUsername(*name);
    if (!email.empty() && email != "default") current.SetEmail(email);
    current.SetFbId(*id);
    current.SetPhotoUrl(picture.value_or(""));
    PlayerAPI::SaveUser();
  };
  link.makeNew = [&]() -> engine::Task<std::shared_ptr<DBUser>> {
    EventController::NewRegisterEvent("Facebook");
    return AuthAPI::CreateUser(*name, email, *id, picture);
  };
  LinkResult result = LinkResult::Failed;
  co_await LinkAccountIE(link, result);
  waiting.Close();
  if (result == LinkResult::Failed) ShowError("ERROR_LINK");
  // Only an updated record is handed back, read anew from CommonData because a merge may have
  // replaced it. A created or installed one is not given to the caller, who gets null as after a
  // failure.
  answer(result == LinkResult::Updated ? CommonData::dbUser : nullptr);
}

void AuthController::ConnectOrDisconnetFacebook(UserCallback callback) {
  std::shared_ptr<DBUser> user = CommonData::dbUser;
  if (!user) return;
  if (!IsLoggedToFacebook()) {
    LoginWithFacebookCallback(std::move(callback));
    return;
  }
  // IsLoggedToFacebook also looks at the picture, so clearing it together with the logout below is
  // what makes the player count as disconnected.
  user->SetPhotoUrl(std::string());
  const std::string name = user->Username();
  // Cuts at the first space: "Ann Lee" becomes "Ann", and a name without a space stays whole.
  if (size_t space = name.find(' '); space != std::string::npos) user->SetUsername(name.substr(0, space));
  platform::Facebook::Get().LogOut();
  if (callback) callback(nullptr);
}

}  // namespace lex
