#include "backend/database_manager.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/common_data.h"
#include "app/screen_controller.h"
#include "backend/db_paths.h"
#include "platform/connectivity.h"
#include "platform/settings.h"
#include "platform/web_requests.h"
#include "player/not_built_yet.h"
#include "player/player_api.h"
#include "player/prices.h"
#include "player/user_fortune_data.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

const char* kLog = "database";

void AddCredential(platform::HttpRequest& request) {
  if (CommonData::authUser && !CommonData::authUser->idToken.empty())
    request.headers.emplace_back("Authorization", "Bearer " + CommonData::authUser->idToken);
}

std::string QueryString(const DatabaseQuery& query) {
  std::string text;
  auto add = [&](const char* name, const JsonValue& value) {
    text += text.empty() ? '?' : '&';
    text += name;
    text += '=';
    text += EncodeUrlComponent(DumpJson(value));
  };
  if (!query.orderByChild.empty()) add("orderBy", query.orderByChild);
  if (!query.equalTo.empty()) add("equalTo", query.equalTo);
  if (query.startAt) add("startAt", *query.startAt);
  if (query.endAt) add("endAt", *query.endAt);
  if (query.limitToFirst > 0) add("limitToFirst", query.limitToFirst);
  if (query.limitToLast > 0) add("limitToLast", query.limitToLast);
  return text;
}

// "HTTP 401: Permission denied", or the network error.
std::string DescribeFailure(const platform::HttpResponse& response) {
  if (!response.error.empty()) return response.error;
  std::string text = "HTTP " + std::to_string(response.status);
  std::shared_ptr<JsonValue> body = ParseJson(response.body);
  if (body && body->is_object() && body->contains("error") && (*body)["error"].is_string())
    text += ": " + (*body)["error"].get<std::string>();
  return text;
}

// The children of an answer in order. A child that is not an object is wrapped as an object
// with one member named by its key, when asked: on a collection each child is a record, on a
// single record's node each child is one of its fields.
DatabaseAnswer ChildrenOf(std::shared_ptr<JsonValue> document, bool wrapPlainChildren) {
  DatabaseAnswer answer;
  answer.document = std::move(document);
  JsonValue& root = *answer.document;
  if (!root.is_object() && !root.is_array()) return answer;
  std::size_t index = 0;
  for (auto it = root.begin(); it != root.end(); ++it, ++index) {
    std::string key = root.is_object() ? it.key() : std::to_string(index);
    JsonValue& value = it.value();
    if (wrapPlainChildren && !value.is_object()) {
      JsonValue wrapped = JsonValue::object();
      wrapped[key] = std::move(value);
      value = std::move(wrapped);
    }
    answer.children.emplace_back(std::move(key), &value);
  }
  return answer;
}

// The reward offers of a push message: a reward card whose button pays the coins, or goes to
// the fortune area and adds the spins there. (These are the invitation-link reward handlers'
// behaviour; they move there once that handler exists.)
void OfferCoinsReward(float coins) {
  engine::LogInfo(kLog, "push reward of " + TextUtils::ShortestDecimal(coins) + " coins");
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  dialogs->PromotionDialog(TextUtils::GetLocalText("REWARD"), dialogs->coinsEffects,
                           TextUtils::GetLocalText("TAKE_REWARD"), coins, std::nullopt, std::nullopt, std::nullopt,
                           TextUtils::GetLocalText("GET"), [coins] { PlayerAPI::AddCoins(coins, true, true); });
}

void OfferSpinsReward(int spins) {
  engine::LogInfo(kLog, "push reward of " + std::to_string(spins) + " spins");
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  dialogs->PromotionDialog(
      TextUtils::GetLocalText("REWARD"), dialogs->spinEffects, TextUtils::GetLocalText("TAKE_REWARD"),
      static_cast<float>(spins), std::nullopt, std::nullopt, std::nullopt, TextUtils::GetLocalText("GET"), [spins] {
        if (ScreenController::instance)
          ScreenController::instance->GoToFortuneArea([spins] { UserFortuneData::ChangeFortuneSpin(spins); });
      });
}

}  // namespace

void DatabaseManager::Awake() { RegisterInstance(this); }

bool DatabaseManager::IsOnline() { return platform::Connectivity::Get().IsConnected(); }

std::string DatabaseManager::GetDatabaseURL() {
  const platform::Settings& settings = platform::Settings::Current();
  // "backendUrl" is the embedded server's address unless a deployment is configured.
  const std::string backend = settings.String("backendUrl", "http://127.0.0.1:8787");
  const std::string production = settings.String("databaseUrl", backend);
  if (settings.Bool("debugMode")) return settings.String("databaseUrlDevelopment", production);
  return production;
}

std::string DatabaseManager::GetUniqueKey() {
  if (CommonData::authUser && !CommonData::authUser->uid.empty()) return CommonData::authUser->uid;
  return CommonData::deviceId;
}

engine::Task<DatabaseAnswer> DatabaseManager::Query(const DatabaseReference& dbRef, const DatabaseQuery& query) {
  const DatabaseReference target = query.child.empty() ? dbRef : dbRef.Child(query.child);
  platform::HttpRequest request;
  request.url = target.Url() + QueryString(query);
  AddCredential(request);
  engine::TaskSource<DatabaseAnswer> result;
  const std::string path = target.Path();
  const bool wrap = query.wrapPlainChildren;
  platform::Web::Get().Send(request).ContinueWith(
      [result, path, wrap](const engine::Task<platform::HttpResponse>& sent) mutable {
        const platform::HttpResponse response = sent.Result();
        if (!response.Ok()) {
          engine::LogError(kLog, "reading /" + path + " failed: " + DescribeFailure(response));
          result.SetError(DescribeFailure(response));
          return;
        }
        std::shared_ptr<JsonValue> document = ParseJson(response.body);
        if (!document) {
          engine::LogError(kLog, "the answer for /" + path + " is not JSON");
          result.SetError("the answer is not JSON");
          return;
        }
        result.SetResult(ChildrenOf(std::move(document), wrap));
      });
  return result.GetTask();
}

namespace {
// A write (PUT with a body) or a removal (DELETE) of the node `dbRef` / `child`.
engine::Task<bool> ChangeNode(const char* method, const DatabaseReference& dbRef, const std::string& child,
                              std::string json) {
  if (!DatabaseManager::IsOnline()) return engine::Task<bool>::FromResult(false);
  const DatabaseReference target = child.empty() ? dbRef : dbRef.Child(child);
  platform::HttpRequest request;
  request.method = method;
  request.url = target.Url() + "?print=silent";
  if (!json.empty()) request.headers.emplace_back("Content-Type", "application/json");
  request.body = std::move(json);
  AddCredential(request);
  engine::TaskSource<bool> result;
  const std::string what = std::string(method) + " /" + target.Path();
  platform::Web::Get().Send(request).ContinueWith(
      [result, what](const engine::Task<platform::HttpResponse>& sent) mutable {
        const platform::HttpResponse response = sent.Result();
        if (!response.Ok()) {
          engine::LogError(kLog, what + " failed: " + DescribeFailure(response));
          result.SetError(DescribeFailure(response));
          return;
        }
        result.SetResult(true);
      });
  return result.GetTask();
}
}  // namespace

engine::Task<bool> DatabaseManager::SetRaw(const DatabaseReference& dbRef, const std::string& child, std::string json) {
  return ChangeNode("PUT", dbRef, child, std::move(json));
}

engine::Task<bool> DatabaseManager::RemoveData(const DatabaseReference& dbRef, const std::string& child) {
  return ChangeNode("DELETE", dbRef, child, "");
}

std::optional<double> DatabaseManager::OrderingValue(const JsonValue& child, const std::string& key) {
  auto member = child.is_object() ? child.find(key) : child.end();
  if (member == child.end() || member->is_null()) return 0.0;
  if (member->is_number()) return member->get<double>();
  if (!member->is_string()) return std::nullopt;
  const std::string& text = member->get_ref<const std::string&>();
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// --- starting the services

engine::Task<bool> DatabaseManager::ServicesAvailable() {
  platform::HttpRequest request;
  request.url = GetDatabaseURL() + "/healthz";
  engine::TaskSource<bool> result;
  platform::Web::Get().Send(request).ContinueWith([result](const engine::Task<platform::HttpResponse>& sent) mutable {
    const platform::HttpResponse response = sent.Result();
    if (!response.Ok()) engine::LogWarning(kLog, "services not available: " + DescribeFailure(response));
    result.SetResult(response.Ok());
  });
  return result.GetTask();
}

void DatabaseManager::InitBackend() { StartCoroutine(InitBackendIE()); }

engine::Step DatabaseManager::InitBackendIE() {
  if (!IsOnline()) co_return;
  bool available = co_await ServicesAvailable();
  if (!available) available = co_await ServicesAvailable();  // a second look after the first failed
  if (!available) {
    engine::LogError(kLog, "the hosted services are not available; they stay down");
    co_return;
  }
  reference = DatabaseReference(GetDatabaseURL());
  DBPaths::InitPaths(*reference);
  RemoteConfigFetch();
  if (!CommonData::backendConnected) {
    if (!pushSubscribed_) {
      pushSubscribed_ = true;
      StartCoroutine(PushMessagesIE());
    }
    LogNotBuiltYet("DynamicLinkController.InitDynamicLink");
  }
  CommonData::backendConnected = true;
}

// --- remote configuration

void DatabaseManager::RemoteConfigFetch() { StartCoroutine(RemoteConfigFetchIE()); }

engine::Step DatabaseManager::RemoteConfigFetchIE() {
  platform::HttpRequest request;
  request.url = GetDatabaseURL() + "/v1/config";
  const platform::HttpResponse response = co_await platform::Web::Get().Send(request);
  isRemoteConfigFetched = true;
  if (!response.Ok()) {
    engine::LogWarning(kLog, "remote configuration fetch failed: " + DescribeFailure(response));
    co_return;
  }
  std::shared_ptr<JsonValue> body = ParseJson(response.body);
  if (!body || !body->is_object() || !body->contains("entries") || !(*body)["entries"].is_object()) {
    engine::LogError(kLog, "the remote configuration answer is not {\"entries\":{...}}");
    co_return;
  }
  std::map<std::string, std::string> fetched;
  for (const auto& [key, value] : (*body)["entries"].items())
    if (value.is_string()) fetched[key] = value.get<std::string>();
  remoteValues_ = std::move(fetched);
}

std::optional<std::string> DatabaseManager::GetRemoteConfigVal(RemoteConfigKeys key) {
  if (!isRemoteConfigFetched) return std::nullopt;
  auto found = remoteValues_.find(std::string(RemoteConfigKeyName(key)));
  if (found == remoteValues_.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

// --- push messages

void DatabaseManager::OnTokenReceived(const std::string& token) { EventController::UpdateDeviceToken(token); }

void DatabaseManager::OnMessageReceived(std::vector<std::pair<std::string, std::string>> data) {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return;
  runtime->Queue().Post([data = std::move(data)] {
    for (const auto& [key, value] : data) {
      if (key == "coinsreward") {
        float coins = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), coins);
        if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(coins)) {
          engine::LogWarning(kLog, "push \"coinsreward\" is not a number: " + value);
          continue;
        }
        OfferCoinsReward(coins);
      } else if (key == "spinsreward") {
        int spins = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), spins);
        if (ec != std::errc() || end != value.data() + value.size()) {
          engine::LogWarning(kLog, "push \"spinsreward\" is not a whole number: " + value);
          continue;
        }
        OfferSpinsReward(spins);
      }
    }
  });
}

// Registers this device for push messages once a player is signed in, then listens to its
// stream; a closed stream is opened again after a pause.
engine::Step DatabaseManager::PushMessagesIE() {
  for (;;) {
    co_await engine::WaitUntil([] { return CommonData::authUser && !CommonData::authUser->idToken.empty(); });
    platform::HttpRequest request;
    request.method = "POST";
    request.url = GetDatabaseURL() + "/v1/push/register";
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = DumpJson(JsonValue{{"deviceId", CommonData::deviceId}});
    AddCredential(request);
    const platform::HttpResponse response = co_await platform::Web::Get().Send(request);
    std::shared_ptr<JsonValue> body = response.Ok() ? ParseJson(response.body) : nullptr;
    if (body && body->is_object() && body->contains("token") && (*body)["token"].is_string()) {
      const std::string token = (*body)["token"].get<std::string>();
      OnTokenReceived(token);
      platform::HttpRequest stream;
      stream.url = GetDatabaseURL() + "/v1/push/stream?token=" + EncodeUrlComponent(token);
      stream.headers.emplace_back("Accept", "text/event-stream");
      platform::StreamCallbacks callbacks;
      engine::Ref<DatabaseManager> self(this);
      callbacks.onEvent = [self](const std::string& event, const std::string& data) {
        if (event != "message" || !self) return;
        std::shared_ptr<JsonValue> message = ParseJson(data);
        if (!message || !message->is_object() || !message->contains("data") || !(*message)["data"].is_object()) return;
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [key, value] : (*message)["data"].items())
          entries.emplace_back(key, value.is_string() ? value.get<std::string>() : DumpJson(value));
        if (!entries.empty()) self->OnMessageReceived(std::move(entries));
      };
      callbacks.onClosed = [self](const std::string& error) {
        if (!self) return;
        engine::LogWarning(kLog, "push stream closed: " + error);
        self->pushStreamOpen_ = false;
      };
      pushStreamOpen_ = true;
      pushStream_ = platform::Web::Get().OpenEventStream(stream, std::move(callbacks));
      co_await engine::WaitUntil([this] { return !pushStreamOpen_; });
    } else {
      engine::LogWarning(kLog, "push registration failed: " + DescribeFailure(response));
    }
    co_await engine::WaitSeconds(30);
  }
}

void DatabaseManager::ResetForTests() {
  reference.reset();
  isRemoteConfigFetched = false;
  remoteValues_.clear();
  pushSubscribed_ = false;
  DBPaths::Reset();
}

}  // namespace lex
