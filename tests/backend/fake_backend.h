// A small stand-in for the backend server inside the test process: a web-requests double that
// answers the database, configuration, time and health endpoints of docs/backend-protocol.md
// from an in-memory JSON tree. Tests use it where the real server cannot show a case (broken
// or truncated answers, service errors) and can read every request it saw.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/connectivity.h"
#include "platform/web_requests.h"

namespace testing_support {

using Json = nlohmann::ordered_json;

// Reports whatever the test sets.
class SwitchableConnectivity : public platform::ConnectivityMonitor {
 public:
  bool IsConnected() const override { return connected; }
  // Public so that a test can drop and restore the connection between two calls.
  bool connected = true;
};

// Answers each request inside Send, with no thread or delay, so the task is finished when it is
// returned. The public members are the server's state: tests set them before a call and read them
// after it.
class FakeBackend : public platform::WebRequests {
 public:
  static constexpr const char* kBaseUrl = "http://fake-backend";

  struct Seen {
    std::string method;
    std::string path;                          // "/Users.json"
    std::map<std::string, std::string> query;  // decoded, values still JSON-encoded
    std::string body;
    std::string authorization;
  };

  // Keeps keys in the order they were stored. A read without orderBy returns them that way; with
  // it, QueryAnswer sorts them.
  Json tree = Json::object();
  std::map<std::string, std::string> config;
  double timeMs = 1718012345678.0;
  bool timeAvailable = true;
  // Requests in the order they arrived, including those answered with an error.
  std::vector<Seen> requests;
  // Plain files served for GET (pictures), by path ("/icons/sale.png").
  std::map<std::string, std::string> files;
  // Answers that replace the normal one for a path (any method), used once each.
  std::map<std::string, std::vector<platform::HttpResponse>> overrides;

  engine::Task<platform::HttpResponse> Send(platform::HttpRequest request) override {
    return engine::Task<platform::HttpResponse>::FromResult(Answer(request));
  }
  // The request is recorded but does not go through Answer, so overrides have no effect on it. No
  // event comes by itself: a test raises one by calling the callbacks.
  std::unique_ptr<platform::EventStream> OpenEventStream(platform::HttpRequest request,
                                                         platform::StreamCallbacks callbacks) override {
    requests.push_back(Parse(request));
    streams.push_back(std::move(callbacks));
    return std::make_unique<Stream>();
  }
  // One entry for each opened stream, in opening order. Closing a stream does not remove its
  // entry.
  std::vector<platform::StreamCallbacks> streams;

  // The node at a path ("Users/u1"), or null.
  Json Node(const std::string& path) const {
    // Works with a pointer and copies once at the end, so changing the result does not touch the
    // tree. An empty path gives the whole tree.
    const Json* node = &tree;
    for (const std::string& key : Split(path)) {
      if (!node->is_object() || !node->contains(key)) return nullptr;
      node = &(*node)[key];
    }
    return *node;
  }
  // Creates the levels that are missing. Setting "Users/u1" in an empty tree first makes "Users"
  // and then stores the value under "u1".
  void SetNode(const std::string& path, Json value) {
    Json* node = &tree;
    for (const std::string& key : Split(path)) {
      // A level just created is null, and an old plain value may also be in the way. Both become
      // an object here so that the key below can be added.
      if (!node->is_object()) *node = Json::object();
      node = &(*node)[key];
    }
    *node = std::move(value);
  }
  // Counts attempts, so a write that was answered with an error is included.
  int CountWrites() const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [](const Seen& s) { return s.method == "PUT" || s.method == "DELETE"; }));
  }
  // Searches from the newest request back. The path is the decoded one without the query, such as
  // "/Users.json". The pointer leads into requests and may dangle once another request is
  // recorded.
  const Seen* LastRequestTo(const std::string& path) const {
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
      if (it->path == path) return &*it;
    return nullptr;
  }

 private:
  class Stream : public platform::EventStream {
   public:
    void Close() override {}
  };

  // Empty parts are skipped, so "/Users//u1/" gives "Users" and "u1", and an empty path gives no
  // keys.
  static std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start < path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      if (end > start) keys.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    return keys;
  }
  // Turns %20 into a space and %2B into a plus. A plain plus stays a plus and is not read as a
  // space.
  static std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Two characters must follow the percent sign; a cut-off "%2" at the end is copied as it
      // stands.
      if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }
  static platform::HttpResponse Reply(int status, std::string body) {
    platform::HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
  }

  // Splits a request into the parts tests look at. The address must begin with kBaseUrl, because
  // that many characters are cut off without comparing them.
  static Seen Parse(const platform::HttpRequest& request) {
    Seen seen;
    seen.method = request.method;
    seen.body = request.body;
    for (auto& [name, value] : request.headers)
      if (name == "Authorization") seen.authorization = value;
    std::string url = request.url.substr(std::string(kBaseUrl).size());
    std::size_t question = url.find('?');
    // The path is cut at the question mark before decoding, so an encoded one inside a key does
    // not end the path.
    seen.path = Decode(url.substr(0, question));
    if (question != std::string::npos) {
      std::string rest = url.substr(question + 1);
      std::size_t start = 0;
      while (start < rest.size()) {
        std::size_t end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        std::string pair = rest.substr(start, end - start);
        std::size_t equals = pair.find('=');
        // Values are decoded after the split at "&" and "=", so an encoded "&" stays inside its
        // value. A name without "=" gets an empty value, and a repeated name keeps its last one.
        seen.query[pair.substr(0, equals)] = equals == std::string::npos ? "" : Decode(pair.substr(equals + 1));
        start = end + 1;
      }
    }
    return seen;
  }

  platform::HttpResponse Answer(const platform::HttpRequest& request) {
    const Seen seen = Parse(request);
    // Recorded before an answer is chosen, so tests also see requests that are then refused or
    // overridden.
    requests.push_back(seen);
    auto replaced = overrides.find(seen.path);
    // Overrides come before everything else and are used in the order they were queued. Once the
    // queue is empty, the path gets its normal answer again.
    if (replaced != overrides.end() && !replaced->second.empty()) {
      platform::HttpResponse response = replaced->second.front();
      replaced->second.erase(replaced->second.begin());
      return response;
    }
    if (auto file = files.find(seen.path); file != files.end()) return Reply(200, file->second);
    if (seen.path == "/healthz") return Reply(200, R"({"status":"ok"})");
    if (seen.path == "/app/api/time") {
      if (!timeAvailable) return Reply(503, "");
      // Sent as whole milliseconds; a fraction in timeMs is cut off.
      return Reply(200, std::to_string(static_cast<long long>(timeMs)));
    }
    if (seen.path == "/v1/config") {
      Json entries = Json::object();
      for (auto& [key, value] : config) entries[key] = value;
      return Reply(200, Json{{"entries", entries}}.dump());
    }
    // The length is checked first, because the subtraction would wrap around for a path shorter
    // than ".json".
    if (seen.path.size() < 5 || seen.path.substr(seen.path.size() - 5) != ".json")
      return Reply(404, R"({"error":"Not found"})");
    // Drops the leading slash and the five characters of ".json": "/Users/u1.json" becomes
    // "Users/u1", and "/.json" becomes the empty path of the root.
    const std::string path = seen.path.substr(1, seen.path.size() - 6);
    if (seen.method == "PUT") {
      // Parsing without exceptions gives a discarded value for bad JSON, so the request is
      // answered with 400 and the tree stays as it was.
      Json body = Json::parse(request.body, nullptr, false);
      if (body.is_discarded()) return Reply(400, R"({"error":"Invalid JSON body"})");
      SetNode(path, body);
      // If "print" is present, whatever its value, the answer is 204 without a body. Otherwise the
      // written JSON is sent back.
      return Reply(seen.query.count("print") ? 204 : 200, seen.query.count("print") ? "" : request.body);
    }
    if (seen.method == "DELETE") {
      // The node is set to null, which Node() reports the same way as a missing one.
      SetNode(path, nullptr);
      return Reply(seen.query.count("print") ? 204 : 200, "null");
    }
    if (seen.method == "GET") return Reply(200, QueryAnswer(Node(path), seen.query).dump());
    return Reply(405, R"({"error":"Method not allowed"})");
  }

  // Ordering of the protocol: null, false, true, numbers, strings, objects; ties by key.
  static int Rank(const Json& v) {
    if (v.is_null()) return 0;
    // False and true have ranks of their own, so Compare needs no case for two booleans.
    if (v.is_boolean()) return v.get<bool>() ? 2 : 1;
    if (v.is_number()) return 3;
    if (v.is_string()) return 4;
    return 5;
  }
  static int Compare(const Json& a, const Json& b) {
    if (Rank(a) != Rank(b)) return Rank(a) < Rank(b) ? -1 : 1;
    // Numbers are compared as doubles, so a stored 7 equals a bound of 7.0.
    if (a.is_number()) return a.get<double>() < b.get<double>() ? -1 : (a.get<double>() > b.get<double>() ? 1 : 0);
    if (a.is_string()) return a.get<std::string>().compare(b.get<std::string>());
    // Objects, arrays and nulls tie among themselves, which leaves their order to the key.
    return 0;
  }

  // Sorts the children, applies the bounds and then the limits. The limits must come last: with
  // values 4 to 9, endAt 7.5 and limitToLast 2, the answer is 7 and 7.5, while limiting first
  // would leave nothing.
  static Json QueryAnswer(const Json& node, const std::map<std::string, std::string>& query) {
    auto orderBy = query.find("orderBy");
    // Without orderBy the node is returned whole, and bounds or limits in the query are not looked
    // at.
    if (orderBy == query.end()) return node;
    if (node.is_null()) return nullptr;
    const std::string child = Json::parse(orderBy->second).get<std::string>();
    struct Entry {
      std::string key;
      Json value;
      Json order;
    };
    std::vector<Entry> entries;
    // A node that is not an object has no children to order, so the loop ends at once and the
    // answer is an empty object.
    for (auto it = node.begin(); node.is_object() && it != node.end(); ++it) {
      // A child without the field is ordered as null. It therefore sorts before numbers and
      // strings, and an upper bound such as endAt 7.5 does not remove it.
      Json order = it.value().is_object() && it.value().contains(child) ? it.value()[child] : Json(nullptr);
      entries.push_back({it.key(), it.value(), order});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      int c = Compare(a.order, b.order);
      return c != 0 ? c < 0 : a.key < b.key;
    });
    // Parsing the bound as JSON keeps its type: "d1" in quotes is a string and 7.5 is a number,
    // which Compare ranks differently. A missing parameter sets no bound.
    auto bound = [&](const char* name) -> std::optional<Json> {
      auto found = query.find(name);
      if (found == query.end()) return std::nullopt;
      return Json::parse(found->second);
    };
    std::optional<Json> equalTo = bound("equalTo"), startAt = bound("startAt"), endAt = bound("endAt");
    // Both range bounds are inclusive: an entry equal to startAt or endAt stays.
    std::erase_if(entries, [&](const Entry& e) {
      if (equalTo && Compare(e.order, *equalTo) != 0) return true;
      if (startAt && Compare(e.order, *startAt) < 0) return true;
      if (endAt && Compare(e.order, *endAt) > 0) return true;
      return false;
    });
    if (std::optional<Json> first = bound("limitToFirst"); first && entries.size() > first->get<std::size_t>())
      entries.resize(first->get<std::size_t>());
    // The list is in rising order, so cutting from the front keeps the highest values.
    if (std::optional<Json> last = bound("limitToLast"); last && entries.size() > last->get<std::size_t>())
      entries.erase(entries.begin(), entries.end() - static_cast<long>(last->get<std::size_t>()));
    // The answer keeps insertion order, so the sorted order reaches the client in the JSON text.
    Json answer = Json::object();
    for (Entry& e : entries) answer[e.key] = std::move(e.value);
    return answer;
  }
};

}  // namespace testing_support
