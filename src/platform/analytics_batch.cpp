/*
 * Turns analytics and attribution calls into JSON events and posts them in batches. The public
 * event methods shape their parameters and pass them to Add, which stamps the time and appends to
 * batch_. Flush empties the batch into one request; it runs when the batch is full, on each turn
 * of the timed loop, and at destruction. Nothing locks the batch, so the event calls and the loop
 * must share one thread.
 */
#include "platform/analytics_batch.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/web_requests.h"

namespace platform {

namespace {

constexpr const char* kTag = "analytics";
constexpr size_t kIntakeLimit = 500;

// Wall-clock time since the epoch in whole milliseconds, kept in a double, which holds values of
// this size exactly.
double NowMilliseconds() {
  return std::floor(
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Wraps the value in an object whose key names its type, so 3 becomes {"int": 3} and 3.0 becomes
// {"double": 3.0}.
nlohmann::json Typed(const AnalyticsValue& value) {
  if (auto* whole = std::get_if<long long>(&value)) return {{"int", *whole}};
  if (auto* number = std::get_if<double>(&value)) return {{"double", *number}};
  return {{"string", std::get<std::string>(value)}};
}

void AddTexts(nlohmann::json& params, const std::map<std::string, std::string>& texts) {
  // A name already present is overwritten, so in SendAttributionA a custom value wins over a field
  // of the same name.
  for (auto& [name, text] : texts) params[name] = {{"string", text}};
}

std::string TokenHash(const std::string& token) {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure; the hash is then empty.
  if (sodium_init() < 0) return "";
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  // Two hex digits for each of the 16 bytes plus the closing zero: 33 characters.
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

void ReportAnswer(const HttpResponse& answer, size_t count) {
  std::string sent = std::to_string(count) + " events";
  if (!answer.Ok()) {
    std::string why = answer.error.empty() ? "HTTP " + std::to_string(answer.status) : answer.error;
    engine::LogWarning(kTag, "a batch of " + sent + " was dropped: " + why);
    return;
  }
  // Parsing without exceptions yields a discarded value for a malformed body, which fails the
  // is_object test and ends quietly.
  auto json = nlohmann::json::parse(answer.body, nullptr, false);
  if (!json.is_object() || !json.contains("rejected") || !json["rejected"].is_array() || json["rejected"].empty()) return;
  auto& first = json["rejected"][0];
  std::string error = first.is_object() && first.contains("error") && first["error"].is_string() ? first["error"].get<std::string>() : "";
  engine::LogWarning(kTag, "the intake refused " + std::to_string(json["rejected"].size()) + " of " + sent +
                               (error.empty() ? "" : ", the first for: " + error));
}

}  // namespace

BatchedAnalytics::BatchedAnalytics(engine::Runtime& runtime, std::string serverUrl, Options options)
    : intakeUrl_(std::move(serverUrl) + "/v1/events"),
      options_(options),
      batch_(std::make_unique<nlohmann::json>(nlohmann::json::array())) {
  // A batchSize of 0 becomes 1 and 900 becomes 500; the line below keeps the loop from waiting no
  // time at all.
  options_.batchSize = std::clamp<size_t>(options_.batchSize, 1, kIntakeLimit);
  options_.flushSeconds = std::max(options_.flushSeconds, 0.1);
  // Started last, because the loop reads the limits corrected above.
  loop_ = std::make_unique<RuntimeStep>(runtime, FlushLoopIE());
}

BatchedAnalytics::~BatchedAnalytics() { Flush(); }

void BatchedAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json params = nlohmann::json::object();
  for (auto& parameter : parameters) {
    // JSON has no form for NaN or infinity, so just this parameter is dropped and the event still
    // goes out.
    if (auto* number = std::get_if<double>(&parameter.value); number && !std::isfinite(*number)) {
      engine::LogWarning(kTag, "\"" + name + "\": the parameter \"" + parameter.name + "\" is not a number; left out");
      continue;
    }
    params[parameter.name] = Typed(parameter.value);
  }
  Add("analytics", name, std::move(params));
}

void BatchedAnalytics::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
  Add("analytics", "screen_view", {{"screen_name", {{"string", screenName}}}, {"screen_class", {{"string", screenClass}}}});
}

void BatchedAnalytics::SendAttributionA(const AttributionEvent& event) {
  nlohmann::json params = {{"event_type", {{"string", event.type}}}};
  AddTexts(params, event.fields);
  AddTexts(params, event.values);
  Add("attribution_a", event.name.empty() ? event.type : event.name, std::move(params));
}

void BatchedAnalytics::SendAttributionB(const std::string& name, const std::map<std::string, std::string>& values) {
  nlohmann::json params = nlohmann::json::object();
  AddTexts(params, values);
  Add("attribution_b", name, std::move(params));
}

void BatchedAnalytics::UpdateUninstallToken(const std::string& token) {
  Add("attribution_b", "uninstall_token", {{"token_hash", {{"string", TokenHash(token)}}}});
}

void BatchedAnalytics::Add(const std::string& service, const std::string& name, nlohmann::json params) {
  nlohmann::json event = {{"service", service}, {"name", name}, {"time", NowMilliseconds()}};
  // Only a non-empty text user_id is copied; one logged as a whole number sits under "int" and is
  // passed over. This must happen before params is moved away.
  if (params.contains("user_id") && params["user_id"].contains("string") && params["user_id"]["string"] != "")
    event["userId"] = params["user_id"]["string"];
  event["params"] = std::move(params);
  batch_->push_back(std::move(event));
  if (batch_->size() >= options_.batchSize) Flush();
}

size_t BatchedAnalytics::Gathered() const { return batch_->size(); }

void BatchedAnalytics::Flush() {
  if (batch_->empty()) return;
  size_t count = batch_->size();
  HttpRequest request;
  request.method = "POST";
  request.url = intakeUrl_;
  request.headers = {{"Content-Type", "application/json"}};
  // Invalid UTF-8 in a name or text is replaced instead of making dump throw, which would lose the
  // whole batch.
  request.body = nlohmann::json({{"events", *batch_}}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  request.timeoutSeconds = 15;
  *batch_ = nlohmann::json::array();
  // The continuation captures only the count, not this object, so an answer may arrive after the
  // destructor's last Flush.
  Web::Get().Send(std::move(request)).ContinueWith([count](const engine::Task<HttpResponse>& task) {
    ReportAnswer(task.Result(), count);
  });
}

engine::Step BatchedAnalytics::FlushLoopIE() {
  for (;;) {
    // A flush caused by a full batch does not restart this wait: with 5 seconds and a full batch
    // at second 4, the next flush still comes at second 5.
    co_await engine::WaitSeconds(options_.flushSeconds);
    Flush();
  }
}

}  // namespace platform
