// Analytics intake: batches of typed events, each checked on its own, kept for export.
#include <algorithm>
#include <charconv>

#include "server/app/routes.h"

namespace server {

namespace {

// A batch of exactly 500 events passes and 501 is refused whole, before a write transaction is
// opened. The refusal text spells the number out, so both change together.
constexpr size_t kMaxBatch = 500;

// Takes 1 to 100 bytes. The cast to unsigned char is needed because std::isalnum is undefined for
// negative values, which bytes above 0x7f can be as plain char.
bool IsName(const json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > 100) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
}

// "" when the event is well formed, otherwise why not.
std::string CheckEvent(const json& event) {
  if (!event.is_object()) return "event must be an object";
  // contains comes first in each of these tests because operator[] on a const json object must not
  // be given a missing key.
  if (!event.contains("service") || !IsName(event["service"])) return "service is required (letters, digits, _ . -)";
  if (!event.contains("name") || !IsName(event["name"])) return "name is required (letters, digits, _ . -)";
  if (!event.contains("time") || !event["time"].is_number()) return "time must be a number";
  if (event.contains("userId") && !event["userId"].is_string() && !event["userId"].is_null()) return "userId must be text";
  if (event.contains("params")) {
    const json& params = event["params"];
    if (!params.is_object()) return "params must be an object";
    if (params.size() > 100) return "too many params";
    for (const auto& [name, param] : params.items()) {
      if (name.empty() || name.size() > 100) return "param names must be 1 to 100 characters";
      // Exactly one type member is allowed: {"int":5} passes, while {"int":5,"double":5} has size
      // 2 and fails here.
      if (!param.is_object() || param.size() != 1) return "param " + name + " must hold one of int, double, string";
      if (param.contains("int") && param["int"].is_number_integer()) continue;
      // Whole numbers count as double too, so {"double":3} passes, but {"int":3.0} is a floating
      // value and ends at the error below.
      if (param.contains("double") && param["double"].is_number()) continue;
      if (param.contains("string") && param["string"].is_string() && param["string"].get_ref<const std::string&>().size() <= 1000) continue;
      return "param " + name + " must hold one of int, double, string";
    }
  }
  // The closed member list also keeps "id" and "received" out of stored bodies, which the export
  // adds itself.
  for (const auto& [key, value] : event.items()) {
    if (key != "service" && key != "name" && key != "time" && key != "userId" && key != "params")
      return "unknown member " + key;
  }
  return "";
}

// from_chars leaves value untouched when nothing parses or the number overflows, so "abc" gives
// the fallback; "25x" gives 25.
int ParseCount(const std::string& text, int fallback) {
  int value = fallback;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

void HandleEvents(ServerContext& context, const Request& request, Response& response) {
  if (request.method == "GET") {
    if (!context.Identify(request).admin) return Deny(response);
    int64_t after = 0;
    const std::string& text = request.Query("after");
    std::from_chars(text.data(), text.data() + text.size(), after);
    // An unreadable limit becomes 1000, 0 becomes 1 and 50000 becomes 10000.
    int limit = std::clamp(ParseCount(request.Query("limit"), 1000), 1, 10000);
    std::vector<StoredEvent> stored;
    {
      // The block ends the read transaction before the bodies are parsed and the answer is built.
      auto txn = context.store->BeginRead();
      stored = txn->EventList(after, limit);
    }
    json events = json::array();
    for (const auto& event : stored) {
      json item = json::parse(event.body);
      item["id"] = event.id;
      item["received"] = event.received;
      events.push_back(std::move(item));
    }
    // "last" is the value to send as the next "after". With no events it repeats the given one, so
    // a reader polling from 40 stays at 40.
    return response.Json(200, json{{"events", events}, {"last", stored.empty() ? after : stored.back().id}}.dump());
  }
  if (request.method != "POST") return MethodNotAllowed(response);
  json body;
  if (!ParseBody(request, response, &body)) return;
  if (!body.is_object() || !body.contains("events") || !body["events"].is_array())
    return response.Error(400, "Invalid events body: expected {\"events\":[...]}");
  if (body["events"].size() > kMaxBatch) return response.Error(400, "Invalid events body: at most 500 events");
  json rejected = json::array();
  int accepted = 0;
  // Taken once, so the whole batch carries the same time.
  int64_t now = NowMillis();
  auto txn = context.store->BeginWrite("~events");
  for (size_t i = 0; i < body["events"].size(); ++i) {
    const json& event = body["events"][i];
    std::string problem = CheckEvent(event);
    if (!problem.empty()) {
      // The index is the position in the sent array: good, bad, good gives accepted 2 and one
      // rejection with index 1.
      rejected.push_back(json{{"index", i}, {"error", problem}});
      continue;
    }
    txn->EventAppend(now, event.dump());
    ++accepted;
  }
  txn->Commit();
  response.Json(200, json{{"accepted", accepted}, {"rejected", rejected}}.dump());
}

}  // namespace server
