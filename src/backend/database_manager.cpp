/*
 * Reads and changes nodes of a JSON tree database over HTTP and brings the hosted services up.
 * InitBackend starts a coroutine that probes the server, sets the root reference and the paths,
 * and then starts the remote configuration and the push channel. Reads go through Query, which
 * builds the address and splits the answer into ordered children for the header's templates;
 * writes and removals share ChangeNode. Both attach the CloudSession credential when sending, and
 * a failed request faults the returned task.
 */
#include "backend/database_manager.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "backend/cloud_session.h"
#include "backend/db_paths.h"
#include "platform/connectivity.h"
#include "platform/settings.h"
#include "platform/web_requests.h"

namespace lex {

namespace {

const char* kLog = "database";

// Values are written as JSON and then percent-encoded, so text keeps its quotes: ordering by Level
// gives ?orderBy=%22Level%22, while a limit of 11 stays a bare 11. Unset fields are left out.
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

using Session = CloudSession;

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
    // Only object iterators carry a key, so array elements are named by position: "0", "1" and so
    // on.
    std::string key = root.is_object() ? it.key() : std::to_string(index);
    JsonValue& value = it.value();
    // The wrapped value replaces the plain one inside the document, so the pointer stored below
    // stays valid while answer.document lives. With wrapping, {"Name":"Al","Level":3} gives the
    // children {"Name":"Al"} and {"Level":3}.
    if (wrapPlainChildren && !value.is_object()) {
      JsonValue wrapped = JsonValue::object();
      wrapped[key] = std::move(value);
      value = std::move(wrapped);
    }
    answer.children.emplace_back(std::move(key), &value);
  }
  return answer;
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

// The result changes once an account signs in, so a key taken before sign-in differs from one
// taken after.
std::string DatabaseManager::GetUniqueKey() {
  if (Session::authUser && !Session::authUser->uid.empty()) return Session::authUser->uid;
  return Session::deviceId;
}

engine::Task<DatabaseAnswer> DatabaseManager::Query(const DatabaseReference& dbRef, const DatabaseQuery& query) {
  const DatabaseReference target = query.child.empty() ? dbRef : dbRef.Child(query.child);
  platform::HttpRequest request;
  request.url = target.Url() + QueryString(query);
  Session::AddCredential(request);
  engine::TaskSource<DatabaseAnswer> result;
  // The path and the flag are copied for the continuation, which may run after the caller's query
  // and reference are gone.
  const std::string path = target.Path();
  const bool wrap = query.wrapPlainChildren;
  platform::Web::Get().Send(request).ContinueWith(
      [result, path, wrap](const engine::Task<platform::HttpResponse>& sent) mutable {
        const platform::HttpResponse response = sent.Result();
        if (!response.Ok()) {
          engine::LogError(kLog, "reading /" + path + " failed: " + Session::DescribeFailure(response));
          result.SetError(Session::DescribeFailure(response));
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
  // Being offline completes the task with false, whereas a failed request faults it, so callers
  // have two outcomes to handle besides true.
  if (!DatabaseManager::IsOnline()) return engine::Task<bool>::FromResult(false);
  const DatabaseReference target = child.empty() ? dbRef : dbRef.Child(child);
  platform::HttpRequest request;
  request.method = method;
  request.url = target.Url() + "?print=silent";
  // A removal passes no JSON and so gets no content type. The test has to come before json is
  // moved into the body.
  if (!json.empty()) request.headers.emplace_back("Content-Type", "application/json");
  request.body = std::move(json);
  Session::AddCredential(request);
  engine::TaskSource<bool> result;
  const std::string what = std::string(method) + " /" + target.Path();
  platform::Web::Get().Send(request).ContinueWith(
      [result, what](const engine::Task<platform::HttpResponse>& sent) mutable {
        const platform::HttpResponse response = sent.Result();
        if (!response.Ok()) {
          engine::LogError(kLog, what + " failed: " + Session::DescribeFailure(response));
          result.SetError(Session::DescribeFailure(response));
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

// An empty child removes dbRef itself with everything below it.
engine::Task<bool> DatabaseManager::RemoveData(const DatabaseReference& dbRef, const std::string& child) {
  return ChangeNode("DELETE", dbRef, child, "");
}

// ReadPage compares the result with the paging position. A missing or null member counts as 0, and
// text counts only when all of it is a number: "12.5" gives 12.5, but "12px" and an empty string
// give nothing.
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
    if (!response.Ok()) engine::LogWarning(kLog, "services not available: " + Session::DescribeFailure(response));
    // A failed probe yields false, not a faulted task, so InitBackendIE can simply test the answer
    // and probe again.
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
  // The root and the paths come first, because listeners of servicesConnected may rely on them.
  // The configuration fetch is only started here, not awaited, so its values may still be absent
  // when the event is raised.
  reference = DatabaseReference(GetDatabaseURL());
  DBPaths::InitPaths(*reference);
  RemoteConfigFetch();
  // A repeated start renews the paths and the configuration but does not raise the event again.
  // The flag is set after the event, so listeners still see backendConnected as false.
  if (!Session::backendConnected) {
    if (!pushSubscribed_) {
      // The flag is static, so a second DatabaseManager, or a start after CloudSession::Reset,
      // does not begin another listener.
      pushSubscribed_ = true;
      StartCoroutine(push_.ListenIE());
    }
    servicesConnected.Invoke();
  }
  Session::backendConnected = true;
}

void DatabaseManager::RemoteConfigFetch() { StartCoroutine(RemoteConfig::FetchIE()); }

// CloudSession keeps its own state: while backendConnected stays true, the next start raises no
// servicesConnected and starts no push listener.
void DatabaseManager::ResetForTests() {
  reference.reset();
  RemoteConfig::Reset();
  pushSubscribed_ = false;
  DBPaths::Reset();
}

}  // namespace lex
