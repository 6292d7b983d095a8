/*
 * Signs the player in without a form and keeps that session alive. A stored refresh token is tried
 * first, and a new account is made only when there is none or the service refuses it. The result
 * becomes CloudSession::authUser, which a background loop compares with its own account to know
 * when to stop. Callers that ask while a sign-in runs share its task.
 */
#include "backend/auth_service.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "backend/database_manager.h"
#include "backend/game_step.h"
#include "backend/json_form.h"
#include "engine/log.h"
#include "platform/connectivity.h"
#include "platform/prefs_store.h"
#include "platform/web_requests.h"

namespace lex {

namespace {

const char* kLog = "auth";
// Tokens are renewed this long before they expire, and a failed renewal is tried again after it.
constexpr double kRefreshMarginSeconds = 120;
constexpr double kRetrySeconds = 60;

struct Session {
  std::shared_ptr<AuthAccount> account;
  double expiresInSeconds = 3600;
};

// The split between Unknown and Failed decides whether SignInIE may create a new account.
enum class Outcome { Signed, Unknown, Failed };  // Unknown: the service refused the session

// The service's answer as a session; nothing when it is not one (a missing or empty member).
std::optional<Session> ReadAnswer(const std::string& body, const char* uid, const char* idToken,
                                  const char* refreshToken, const char* expiresIn) {
  std::shared_ptr<JsonValue> json = ParseJson(body);
  if (!json || !json->is_object()) return std::nullopt;
  // A missing member and one that is not a string both read as empty, so the check for empty
  // fields below catches either.
  auto text = [&](const char* name) {
    auto it = json->find(name);
    return it != json->end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Session session;
  session.account = std::make_shared<AuthAccount>(AuthAccount{text(uid), text(idToken), text(refreshToken), true});
  if (session.account->uid.empty() || session.account->idToken.empty() || session.account->refreshToken.empty())
    return std::nullopt;
  const std::string seconds = text(expiresIn);
  double value = 0;
  auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  // The number must fill the whole text and be positive: "1800" is taken, while "1800s" or "-5"
  // leaves the default of 3600.
  if (error == std::errc() && end == seconds.data() + seconds.size() && value > 0) session.expiresInSeconds = value;
  return session;
}

platform::HttpRequest JsonPost(const std::string& path, const JsonValue& body) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = DatabaseManager::GetDatabaseURL() + path;
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = DumpJson(body);
  request.timeoutSeconds = 15;
  return request;
}

// The id token is left out because Refresh obtains a new one at the next start. A failed write
// only costs the stored copy; the current session goes on.
void KeepSession(const AuthAccount& account) {
  JsonValue stored = {{"uid", account.uid}, {"refreshToken", account.refreshToken}};
  if (!platform::SessionStore::Get().Write(AuthService::kSessionKey, DumpJson(stored)))
    engine::LogWarning(kLog, "the session could not be kept; the next start signs in anew");
}

// Returns an empty string for an absent, unreadable or incomplete entry, which SignInIE treats as
// no stored session.
std::string StoredRefreshToken() {
  std::optional<std::string> text = platform::SessionStore::Get().Get(AuthService::kSessionKey);
  std::shared_ptr<JsonValue> json = text ? ParseJson(*text) : nullptr;
  if (!json || !json->is_object() || !json->contains("refreshToken") || !(*json)["refreshToken"].is_string())
    return "";
  return (*json)["refreshToken"].get<std::string>();
}

// Reports through its reference parameters, which stay valid because the callers await it. Status
// 400 gives Unknown and 503 gives Failed; a success status with an incomplete answer is also
// Failed, so it does not lead to a new account.
engine::Step Refresh(const std::string& refreshToken, Outcome& outcome, std::optional<Session>& session) {
  platform::HttpResponse response = co_await platform::Web::Get().Send(
      JsonPost("/v1/token", {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}));
  if (response.Ok()) session = ReadAnswer(response.body, "user_id", "id_token", "refresh_token", "expires_in");
  if (session) outcome = Outcome::Signed;
  else if (response.status >= 400 && response.status < 500) outcome = Outcome::Unknown;
  else outcome = Outcome::Failed;
  if (outcome != Outcome::Signed)
    engine::LogWarning(kLog, "the session was not renewed: " + CloudSession::DescribeFailure(response));
}

engine::Step SignUp(std::optional<Session>& session) {
  JsonValue body = {{"returnSecureToken", true}};
  if (!CloudSession::deviceId.empty()) body["deviceId"] = CloudSession::deviceId;
  platform::HttpResponse response = co_await platform::Web::Get().Send(JsonPost("/v1/accounts:signUp", body));
  // This endpoint names its members differently from the token endpoint, which is why ReadAnswer
  // takes the names as arguments.
  if (response.Ok()) session = ReadAnswer(response.body, "localId", "idToken", "refreshToken", "expiresIn");
  if (!session) engine::LogError(kLog, "anonymous sign-up failed: " + CloudSession::DescribeFailure(response));
}

// Renews the id token of the signed-in account before it expires, for as long as it is signed in.
engine::Step KeepFreshIE(std::shared_ptr<AuthAccount> account, double expiresInSeconds) {
  // A lifetime of 3600 seconds waits 3480. One of 150 would wait only 30, so it is raised to 60 to
  // keep short lifetimes from causing a rush of requests.
  double wait = std::max(kRetrySeconds, expiresInSeconds - kRefreshMarginSeconds);
  for (;;) {
    co_await engine::WaitSeconds(wait);
    if (CloudSession::authUser != account) co_return;  // signed out, or another account
    Outcome outcome = Outcome::Failed;
    std::optional<Session> renewed;
    co_await Refresh(account->refreshToken, outcome, renewed);
    // Checked again because the player may have signed out during the request; a late answer must
    // not overwrite the stored session.
    if (CloudSession::authUser != account) co_return;
    if (!renewed) {
      wait = kRetrySeconds;
      continue;
    }
    // The shared account is changed in place, so its holders see the new token and the comparison
    // with authUser still matches.
    account->idToken = renewed->account->idToken;
    account->refreshToken = renewed->account->refreshToken;
    KeepSession(*account);
    wait = std::max(kRetrySeconds, renewed->expiresInSeconds - kRefreshMarginSeconds);
  }
}

std::optional<engine::Task<std::shared_ptr<AuthAccount>>> running;

engine::Step SignInIE(engine::TaskSource<std::shared_ptr<AuthAccount>> result) {
  std::optional<Session> session;
  // Starting from Unknown means that having no stored token leads straight to SignUp.
  Outcome outcome = Outcome::Unknown;
  if (std::string refreshToken = StoredRefreshToken(); !refreshToken.empty())
    co_await Refresh(refreshToken, outcome, session);
  // Only a session the service no longer knows makes a new account; a service that could not
  // be reached leaves the player signed out, so one device never ends up with two accounts.
  if (!session && outcome == Outcome::Unknown) co_await SignUp(session);
  // Cleared before the result is set, so a caller that tries again on a null result starts a new
  // sign-in and is not handed the finished task.
  running.reset();
  if (!session) {
    result.SetResult(nullptr);
    co_return;
  }
  KeepSession(*session->account);
  // Set before the result is delivered, so whoever awaited the task finds the account already in
  // place.
  CloudSession::authUser = session->account;
  StartGameStep(KeepFreshIE(session->account, session->expiresInSeconds));
  result.SetResult(session->account);
}

}  // namespace

engine::Task<std::shared_ptr<AuthAccount>> AuthService::SignInAnonymously() {
  if (CloudSession::authUser) return engine::Task<std::shared_ptr<AuthAccount>>::FromResult(CloudSession::authUser);
  if (running) return *running;
  // Offline, the answer is null at once and nothing is kept, so a later call can try again.
  if (!platform::Connectivity::Get().IsConnected())
    return engine::Task<std::shared_ptr<AuthAccount>>::FromResult(nullptr);
  engine::TaskSource<std::shared_ptr<AuthAccount>> result;
  // Stored before the step starts, since SignInIE clears it when done; storing it afterwards could
  // leave a finished task behind.
  running = result.GetTask();
  // If the step cannot start, nobody else would complete the task, so it is answered with null
  // here.
  if (!StartGameStep(SignInIE(result))) {
    running.reset();
    result.SetResult(nullptr);
  }
  return result.GetTask();
}

void AuthService::ResetForTests() { running.reset(); }

}  // namespace lex
