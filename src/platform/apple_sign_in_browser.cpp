/*
 * Runs one browser sign-in at a time as a coroutine on the runtime. LoginWithAppleId refuses at
 * once when switched off or busy; otherwise it starts LoginIE and returns the task that LoginIE
 * completes. LoginIE asks the server for a session, opens the authorize address it names, then
 * polls by the session's state until an answer, a failure or the time limit. running_ stays set
 * for that whole run.
 */
#include "platform/apple_sign_in_browser.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/system_services.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// Malformed JSON comes back as a discarded value instead of an exception, and anything but an
// object becomes {}, so lookups by name need no further check.
Json ParseObject(const std::string& body) {
  Json json = Json::parse(body, nullptr, false);
  return json.is_object() ? json : Json::object();
}

std::optional<std::string> OptionalText(const Json& object, const char* name) {
  auto it = object.find(name);
  // Empty text counts as absent, so an empty userId fails the login just as a missing one does.
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
  return it->get<std::string>();
}

std::string ErrorOf(const HttpResponse& response) {
  if (!response.error.empty()) return response.error;
  return OptionalText(ParseObject(response.body), "error").value_or("HTTP " + std::to_string(response.status));
}

AppleSignInResult Failed(std::string error) {
  engine::LogWarning("apple", error);
  AppleSignInResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

BrowserAppleSignIn::BrowserAppleSignIn(engine::Runtime& runtime, Options options)
    : runtime_(runtime), options_(std::move(options)) {
  while (!options_.serverUrl.empty() && options_.serverUrl.back() == '/') options_.serverUrl.pop_back();
}

BrowserAppleSignIn::~BrowserAppleSignIn() = default;

HttpRequest BrowserAppleSignIn::ToServer(const std::string& method, const std::string& path) const {
  HttpRequest request;
  request.method = method;
  request.url = options_.serverUrl + path;
  request.timeoutSeconds = 15;
  if (method == "POST") {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = "{}";
  }
  // Last, so the callback gets the request with its URL, headers and body filled in.
  if (options_.addCredential) options_.addCredential(request);
  return request;
}

engine::Task<AppleSignInResult> BrowserAppleSignIn::LoginWithAppleId(bool, bool) {
  // The provider always asks for the name and the e-mail on the first sign-in with the app.
  if (!options_.enabled) return engine::Task<AppleSignInResult>::FromResult(Failed("Sign in with Apple is off"));
  if (running_) return engine::Task<AppleSignInResult>::FromResult(Failed("a sign-in with Apple is already running"));
  running_ = true;
  engine::TaskSource<AppleSignInResult> result;
  login_ = std::make_unique<RuntimeStep>(runtime_, LoginIE(result));
  return result.GetTask();
}

engine::Step BrowserAppleSignIn::LoginIE(engine::TaskSource<AppleSignInResult> result) {
  // Clears running_ on every exit, also when the coroutine is destroyed while it waits; a flag
  // left set would refuse every later login.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running_};
  HttpResponse started = co_await Web::Get().Send(ToServer("POST", "/v1/apple/sessions"));
  Json session = ParseObject(started.body);
  const std::string state = OptionalText(session, "state").value_or("");
  const std::string address = OptionalText(session, "authorizeUrl").value_or("");
  // rfind with position 0 is a prefix test; an address with another scheme never reaches the
  // system's link opener.
  const bool webAddress = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
  if (!started.Ok() || state.empty() || !webAddress) {
    result.SetResult(Failed("the server did not start a sign-in with Apple: " + ErrorOf(started)));
    co_return;
  }
  Links::Get().Open(address);
  const double deadline = runtime_.GameTime() + options_.waitSeconds;
  while (runtime_.GameTime() < deadline) {
    // The limit is checked before this wait, not after it: with 600 and 2 seconds, a turn begun at
    // 599 still polls at about 601.
    co_await engine::WaitSeconds(options_.pollSeconds);
    HttpResponse answer = co_await Web::Get().Send(ToServer("GET", "/v1/apple/sessions/" + state));
    if (answer.status == 202 || (answer.status == 0 && !answer.error.empty())) continue;  // not yet, or a dropped poll
    Json details = ParseObject(answer.body);
    std::optional<std::string> user = OptionalText(details, "userId");
    if (!answer.Ok() || !user) {
      result.SetResult(Failed("sign in with Apple failed: " + ErrorOf(answer)));
      co_return;
    }
    AppleSignInResult signedIn;
    signedIn.credential = AppleIdCredential{*user, OptionalText(details, "givenName"), OptionalText(details, "email")};
    result.SetResult(signedIn);
    co_return;
  }
  result.SetResult(Failed("the sign-in with Apple was not finished in the browser in time"));
}

}  // namespace platform
