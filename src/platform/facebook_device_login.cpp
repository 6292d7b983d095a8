/*
 * Logs a player in with a code entered on another screen, and makes Graph requests. Init must
 * succeed first: until initialized_ is set, ActivateApp does nothing and a login fails.
 * LogInWithReadPermissions starts LoginIE, which requests a code, announces it through
 * onDeviceCode, polls until the provider grants or refuses, then asks the Graph API for the user
 * id. It keeps the token in token_ and completes the caller's task. loggingIn_ allows one login at
 * a time.
 */
#include "platform/facebook_device_login.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/settings.h"
#include "platform/web_requests.h"

namespace platform {

namespace {

const char* kTag = "facebook";
// The provider's answers to a poll while the player has not entered the code yet.
constexpr int kPendingSubcode = 1349174;
constexpr int kSlowDownSubcode = 1349172;

using Json = nlohmann::json;

// Bad JSON is reported as a discarded value, not an exception; that and any non-object become {},
// so the field helpers can search the result directly.
Json ParseObject(const std::string& body) {
  Json json = Json::parse(body, nullptr, false);
  return json.is_object() ? json : Json::object();
}

std::string Text(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

double Number(const Json& object, const char* name, double fallback) {
  auto it = object.find(name);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// The provider's error message of an answer, or the network error.
std::string ErrorOf(const HttpResponse& response) {
  if (!response.error.empty()) return response.error;
  // The provider nests its text as error.message; without one, a status of 500 reads "HTTP 500".
  Json json = ParseObject(response.body);
  if (json.contains("error") && json["error"].is_object()) {
    std::string message = Text(json["error"], "message");
    if (!message.empty()) return message;
  }
  return "HTTP " + std::to_string(response.status);
}

// 0 stands for no subcode and matches neither polling constant, so such an answer is judged by its
// status and token.
int ErrorSubcode(const HttpResponse& response) {
  Json json = ParseObject(response.body);
  if (!json.contains("error") || !json["error"].is_object()) return 0;
  return static_cast<int>(Number(json["error"], "error_subcode", 0));
}

FacebookLoginResult Failed(std::string error) {
  FacebookLoginResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

DeviceLoginFacebook::Options DeviceLoginFacebook::Options::From(const Settings& settings) {
  Options options;
  options.appId = settings.String("facebookAppId");
  options.clientToken = settings.String("facebookClientToken");
  // The setting overrides the built-in address; trailing slashes go because the appended paths
  // bring their own.
  options.graphUrl = settings.String("facebookGraphUrl", options.graphUrl);
  while (!options.graphUrl.empty() && options.graphUrl.back() == '/') options.graphUrl.pop_back();
  return options;
}

DeviceLoginFacebook::DeviceLoginFacebook(engine::Runtime& runtime, Options options)
    : runtime_(runtime), options_(std::move(options)) {}

DeviceLoginFacebook::~DeviceLoginFacebook() = default;

void DeviceLoginFacebook::Init(std::function<void()> onInitComplete) {
  // Without an application the callback never runs, so a caller must not wait for it.
  if (!IsAvailable()) {
    engine::LogInfo(kTag, "no Facebook application is set up (facebookAppId, facebookClientToken)");
    return;
  }
  initialized_ = true;
  if (onInitComplete) runtime_.Queue().Post(std::move(onInitComplete));
}

// `form` goes into the body as it stands, so callers encode its values themselves.
HttpRequest DeviceLoginFacebook::AppPost(const std::string& path, const std::string& form) const {
  HttpRequest request;
  request.method = "POST";
  request.url = options_.graphUrl + path;
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.body = "access_token=" + EncodeUrlComponent(AppToken()) + "&" + form;
  request.timeoutSeconds = 15;
  return request;
}

void DeviceLoginFacebook::ActivateApp() {
  if (!initialized_) return;
  const std::string events = R"([{"_eventName":"fb_mobile_activate_app"}])";
  // Nothing waits for this; the lambda captures nothing, so it does not depend on this object
  // still existing.
  Web::Get()
      .Send(AppPost("/" + EncodeUrlComponent(options_.appId) + "/activities",
                    "event=CUSTOM_APP_EVENTS&advertiser_tracking_enabled=0&application_tracking_enabled=0"
                    "&custom_events=" + EncodeUrlComponent(events)))
      .ContinueWith([](const engine::Task<HttpResponse>& sent) {
        if (!sent.Result().Ok()) engine::LogWarning(kTag, "the app activation was not reported: " + ErrorOf(sent.Result()));
      });
}

engine::Task<FacebookLoginResult> DeviceLoginFacebook::LogInWithReadPermissions(std::vector<std::string> permissions) {
  if (!initialized_) return engine::Task<FacebookLoginResult>::FromResult(Failed("Facebook is not set up on this device"));
  if (loggingIn_) return engine::Task<FacebookLoginResult>::FromResult(Failed("a Facebook login is already running"));
  engine::TaskSource<FacebookLoginResult> result;
  loggingIn_ = true;
  // A cancel left from an earlier login must not end this one.
  cancelled_ = false;
  login_ = std::make_unique<RuntimeStep>(runtime_, LoginIE(std::move(permissions), result));
  return result.GetTask();
}

engine::Step DeviceLoginFacebook::LoginIE(std::vector<std::string> permissions,
                                          engine::TaskSource<FacebookLoginResult> result) {
  // Clears loggingIn_ on every exit, also when the coroutine is destroyed while it waits.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{loggingIn_};
  std::string scope;
  // The list becomes one comma-separated text: "email" and "user_friends" give
  // "email,user_friends".
  for (const std::string& permission : permissions) scope += (scope.empty() ? "" : ",") + permission;
  HttpResponse started = co_await Web::Get().Send(AppPost("/device/login", "scope=" + EncodeUrlComponent(scope)));
  Json device = ParseObject(started.body);
  const std::string code = Text(device, "code");
  FacebookDeviceCode shown{Text(device, "user_code"), Text(device, "verification_uri"), Number(device, "expires_in", 420)};
  if (!started.Ok() || code.empty() || shown.userCode.empty() || shown.verificationUri.empty()) {
    result.SetResult(Failed("the device login did not start: " + ErrorOf(started)));
    co_return;
  }
  onDeviceCode.Invoke(shown);
  // At least 1 second, so an interval of 0 in the answer cannot make the loop poll without pause.
  double interval = std::max(1.0, Number(device, "interval", 5));
  const double deadline = runtime_.GameTime() + shown.expiresInSeconds;
  for (;;) {
    co_await engine::WaitSeconds(interval);
    // Tested before the deadline, so a cancelled login that has also run out answers as cancelled.
    if (cancelled_) {
      FacebookLoginResult cancelled;
      cancelled.cancelled = true;
      result.SetResult(cancelled);
      co_return;
    }
    if (runtime_.GameTime() >= deadline) {
      result.SetResult(Failed("the login code expired"));
      co_return;
    }
    HttpResponse status = co_await Web::Get().Send(AppPost("/device/login_status", "code=" + EncodeUrlComponent(code)));
    // This drops the answer even if it carries a token, so token_ stays as it was.
    if (cancelled_) continue;  // answered as cancelled at the next turn
    const int subcode = ErrorSubcode(status);
    if (subcode == kPendingSubcode) continue;
    if (subcode == kSlowDownSubcode) {
      // The longer wait lasts for the rest of the login: 5 becomes 10, then 15 at a second such
      // answer.
      interval += 5;
      continue;
    }
    // A network error has subcode 0 and lands here too, ending the login.
    std::string accessToken = status.Ok() ? Text(ParseObject(status.body), "access_token") : "";
    if (accessToken.empty()) {
      result.SetResult(Failed("the login was refused: " + ErrorOf(status)));
      co_return;
    }
    // The token does not name its user: the Graph API does.
    FacebookGraphResult me = co_await GraphGet("me?fields=id&access_token=" + EncodeUrlComponent(accessToken));
    // A failed id request does not fail the login: userId stays empty, and the result's Ok() does
    // not look at it.
    token_ = FacebookAccessToken{accessToken, me.Ok() ? Text(ParseObject(me.rawResult), "id") : ""};
    FacebookLoginResult loggedIn;
    loggedIn.token = token_;
    result.SetResult(loggedIn);
    co_return;
  }
}

engine::Task<FacebookGraphResult> DeviceLoginFacebook::GraphGet(const std::string& query) {
  HttpRequest request;
  // Both "me" and "/me" give a single slash. The rest is sent as it stands, so callers encode its
  // values.
  request.url = options_.graphUrl + "/" + (query.rfind('/', 0) == 0 ? query.substr(1) : query);
  request.timeoutSeconds = 15;
  engine::TaskSource<FacebookGraphResult> result;
  // The lambda holds its own copy of the source and not `this`, so the answer may come after the
  // client is gone.
  Web::Get().Send(request).ContinueWith([result](const engine::Task<HttpResponse>& sent) mutable {
    const HttpResponse response = sent.Result();
    FacebookGraphResult answer;
    // A success with an empty body leaves both texts empty, which the result's Ok() treats as
    // failure.
    if (response.Ok()) answer.rawResult = response.body;
    else answer.error = ErrorOf(response);
    result.SetResult(answer);
  });
  return result.GetTask();
}

}  // namespace platform
