// Load generator for the game's mixed backend workload. It speaks either our protocol or the
// Parse Server REST API (the same logical operations), on loopback, at full speed or at a fixed
// request rate, and prints requests per second and latency percentiles.
//
//   server_load_bench --target ours --url http://127.0.0.1:8787 --key-file admin.key [--rate 2000]
//   server_load_bench --target parse --url http://127.0.0.1:1337/parse --app-id APP --master-key KEY
//
// Operations (weights): sign up (5), player lookup by DeviceId (25), replace a player record
// (20), write a leaderboard entry (20), top-5 page (15), next page with endAt/limitToLast (15).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "server/http/http_client.h"
#include "server/http/http_message.h"

using nlohmann::json;
using server::HeaderList;
using server::HttpClient;
using server::HttpResult;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::string target = "ours";
  std::string url;
  std::string keyFile;
  std::string appId = "lexicarta-bench";
  std::string masterKey;
  std::string label;
  int players = 1000;
  int connections = 16;
  int seconds = 10;
  int rate = 0;  // requests per second over all connections; 0 = as fast as possible
  bool detail = false;  // also print p50 / p99 per operation
};

const char* kOperationNames[] = {"sign up", "lookup by DeviceId", "replace record", "write entry", "top-5 page", "next page"};

struct Player {
  std::string uid;
  std::string token;
  std::string deviceId;
  std::string objectId;   // Parse: the record's object id
  std::string boardId;    // Parse: the leaderboard entry's object id
};

json Record(const Player& p, int level, double coins) {
  return json{{"DeviceId", p.deviceId}, {"UserId", p.uid}, {"Email", nullptr}, {"FbId", nullptr}, {"AppleId", nullptr},
              {"PhotoUrl", nullptr}, {"Username", "Bench Player"}, {"NoAds", false}, {"Coins", coins},
              {"CurrentLevel", level}, {"DailyLevelTime", 0.0}, {"DailyLevelNum", 0}, {"UpdateUser", false},
              {"IsVIP", false}, {"VIPLevelNum", 0}, {"BlockUser", false}, {"WasInvited", false},
              {"IsFacebookLiked", false}, {"IsRatedStore", false}, {"IsFollowInstagram", false}};
}

// The game's ordering value: the level, with the coins as a fraction below it.
double Combined(int level, double coins) { return level + coins / 100000.0; }

json Entry(int level, double coins) {
  return json{{"Username", "Bench Player"}, {"Level", level}, {"Coins", coins},
              {"CombinedLevelCoins", Combined(level, coins)}, {"PhotoURL", nullptr}, {"IsVIP", false}};
}

// One protocol's way of doing each logical operation.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool SignUp(HttpClient& c, Player* p) = 0;
  virtual bool Setup(HttpClient& c, Player& p) = 0;
  virtual HttpResult Lookup(HttpClient& c, const Player& p) = 0;
  virtual HttpResult Replace(HttpClient& c, const Player& p, int level, double coins) = 0;
  virtual HttpResult WriteEntry(HttpClient& c, const Player& p, int level, double coins) = 0;
  virtual HttpResult TopPage(HttpClient& c, const Player& p) = 0;
  virtual HttpResult NextPage(HttpClient& c, const Player& p, double below) = 0;
};

class OurBackend : public Backend {
 public:
  explicit OurBackend(std::string prefix) : prefix_(std::move(prefix)) {}
  bool SignUp(HttpClient& c, Player* p) override {
    // The account is bound to its device, as the game's sign-up does.
    static std::atomic<uint64_t> fresh{0};
    if (p->deviceId.empty()) p->deviceId = "fresh-" + std::to_string(fresh++);
    json request{{"returnSecureToken", true}, {"deviceId", p->deviceId}};
    auto r = c.Send("POST", prefix_ + "/v1/accounts:signUp", request.dump());
    if (r.status != 200) return false;
    auto answer = json::parse(r.body);
    p->uid = answer["localId"];
    p->token = answer["idToken"];
    return true;
  }
  bool Setup(HttpClient& c, Player& p) override {
    return Replace(c, p, 1, 50).status == 200 && WriteEntry(c, p, 1, 50).status == 200;
  }
  HttpResult Lookup(HttpClient& c, const Player& p) override {
    return c.Send("GET", prefix_ + "/Users.json?orderBy=%22DeviceId%22&equalTo=" + server::UrlEncode(json(p.deviceId).dump()), "", Auth(p));
  }
  HttpResult Replace(HttpClient& c, const Player& p, int level, double coins) override {
    return c.Send("PUT", prefix_ + "/Users/" + p.uid + ".json", Record(p, level, coins).dump(), Auth(p));
  }
  HttpResult WriteEntry(HttpClient& c, const Player& p, int level, double coins) override {
    return c.Send("PUT", prefix_ + "/UserLeaderboard/" + p.uid + ".json", Entry(level, coins).dump(), Auth(p));
  }
  HttpResult TopPage(HttpClient& c, const Player& p) override {
    return c.Send("GET", prefix_ + "/UserLeaderboard.json?orderBy=%22CombinedLevelCoins%22&limitToLast=5", "", Auth(p));
  }
  HttpResult NextPage(HttpClient& c, const Player& p, double below) override {
    return c.Send("GET", prefix_ + "/UserLeaderboard.json?orderBy=%22CombinedLevelCoins%22&endAt=" + std::to_string(below) +
                             "&limitToLast=6", "", Auth(p));
  }

 private:
  static HeaderList Auth(const Player& p) { return {{"Authorization", "Bearer " + p.token}}; }
  std::string prefix_;
};

// Parse Server's PostgreSQL adapter fails on null fields of columns it has not seen; absent
// fields mean the same.
json WithoutNulls(json value) {
  for (auto it = value.begin(); it != value.end();) it = it->is_null() ? value.erase(it) : std::next(it);
  return value;
}

class ParseBackend : public Backend {
 public:
  ParseBackend(std::string prefix, std::string appId, std::string masterKey)
      : prefix_(std::move(prefix)), appId_(std::move(appId)), masterKey_(std::move(masterKey)) {}
  bool SignUp(HttpClient& c, Player* p) override {
    static std::atomic<uint64_t> counter{0};
    std::string id = "bench-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++);
    json body{{"authData", {{"anonymous", {{"id", id}}}}}};
    auto r = c.Send("POST", prefix_ + "/users", body.dump(), Headers(""));
    if (r.status != 200 && r.status != 201) return false;
    auto answer = json::parse(r.body);
    p->uid = answer["objectId"];
    p->token = answer["sessionToken"];
    return true;
  }
  bool Setup(HttpClient& c, Player& p) override {
    auto record = c.Send("POST", prefix_ + "/classes/Users", WithoutNulls(Record(p, 1, 50)).dump(), Headers(p.token));
    auto entry = c.Send("POST", prefix_ + "/classes/UserLeaderboard", WithoutNulls(Entry(1, 50)).dump(), Headers(p.token));
    if (record.status != 201 || entry.status != 201) return false;
    p.objectId = json::parse(record.body)["objectId"];
    p.boardId = json::parse(entry.body)["objectId"];
    return true;
  }
  HttpResult Lookup(HttpClient& c, const Player& p) override {
    return c.Send("GET", prefix_ + "/classes/Users?where=" + server::UrlEncode(json{{"DeviceId", p.deviceId}}.dump()), "", Headers(p.token));
  }
  HttpResult Replace(HttpClient& c, const Player& p, int level, double coins) override {
    return c.Send("PUT", prefix_ + "/classes/Users/" + p.objectId, WithoutNulls(Record(p, level, coins)).dump(), Headers(p.token));
  }
  HttpResult WriteEntry(HttpClient& c, const Player& p, int level, double coins) override {
    return c.Send("PUT", prefix_ + "/classes/UserLeaderboard/" + p.boardId, WithoutNulls(Entry(level, coins)).dump(), Headers(p.token));
  }
  HttpResult TopPage(HttpClient& c, const Player& p) override {
    return c.Send("GET", prefix_ + "/classes/UserLeaderboard?order=-CombinedLevelCoins&limit=5", "", Headers(p.token));
  }
  HttpResult NextPage(HttpClient& c, const Player& p, double below) override {
    std::string where = server::UrlEncode(json{{"CombinedLevelCoins", {{"$lte", below}}}}.dump());
    return c.Send("GET", prefix_ + "/classes/UserLeaderboard?where=" + where + "&order=-CombinedLevelCoins&limit=6", "", Headers(p.token));
  }

 private:
  HeaderList Headers(const std::string& session) const {
    HeaderList h{{"X-Parse-Application-Id", appId_}, {"Content-Type", "application/json"}};
    if (!session.empty()) h.emplace_back("X-Parse-Session-Token", session);
    return h;
  }
  std::string prefix_, appId_, masterKey_;
};

double Percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
  return sorted[index];
}

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--target") o->target = value;
    else if (name == "--url") o->url = value;
    else if (name == "--key-file") o->keyFile = value;
    else if (name == "--app-id") o->appId = value;
    else if (name == "--master-key") o->masterKey = value;
    else if (name == "--label") o->label = value;
    else if (name == "--players") o->players = std::stoi(value);
    else if (name == "--connections") o->connections = std::stoi(value);
    else if (name == "--seconds") o->seconds = std::stoi(value);
    else if (name == "--rate") o->rate = std::stoi(value);
    else if (name == "--detail") o->detail = value == "yes";
    else return false;
  }
  return !o->url.empty() && (o->target == "ours" || o->target == "parse");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, &options)) {
    std::cerr << "usage: server_load_bench --target ours|parse --url URL [--rate N] [--seconds N] [--connections N]\n"
                 "       [--players N] [--app-id ID --master-key KEY] [--label TEXT]\n";
    return 2;
  }
  std::string host, prefix;
  int port = 0;
  if (!server::ParseHttpUrl(options.url, &host, &port, &prefix)) {
    std::cerr << "bad --url\n";
    return 2;
  }
  std::unique_ptr<Backend> backend;
  if (options.target == "ours")
    backend = std::make_unique<OurBackend>(prefix);
  else
    backend = std::make_unique<ParseBackend>(prefix, options.appId, options.masterKey);

  // Players with a record and a leaderboard entry each, made in parallel.
  std::vector<Player> players(static_cast<size_t>(options.players));
  std::atomic<size_t> next{0};
  std::atomic<int> setupErrors{0};
  std::vector<std::thread> setup;
  for (int t = 0; t < options.connections; ++t) {
    setup.emplace_back([&, t] {
      HttpClient client(host, port);
      for (size_t i; (i = next++) < players.size();) {
        players[i].deviceId = "device-" + std::to_string(i) + "-" + std::to_string(t);
        if (!backend->SignUp(client, &players[i]) || !backend->Setup(client, players[i])) ++setupErrors;
      }
    });
  }
  for (auto& t : setup) t.join();
  if (setupErrors > 0) {
    std::cerr << "setup failed for " << setupErrors << " players\n";
    return 1;
  }

  std::mutex mutex;
  std::vector<double> latencies;
  std::vector<std::vector<double>> byOperation(6);
  std::atomic<long> errors{0};
  auto start = Clock::now();
  auto end = start + std::chrono::seconds(options.seconds);
  std::vector<std::thread> workers;
  for (int t = 0; t < options.connections; ++t) {
    workers.emplace_back([&, t] {
      HttpClient client(host, port);
      std::mt19937 random(static_cast<unsigned>(t * 7919 + 1));
      std::vector<double> mine;
      std::vector<std::vector<double>> mineByOperation(6);
      double interval = options.rate > 0 ? static_cast<double>(options.connections) / options.rate : 0;
      auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval * t / options.connections));
      for (long n = 0;; ++n) {
        if (options.rate > 0) {
          std::this_thread::sleep_until(due);
        }
        auto sent = options.rate > 0 ? due : Clock::now();
        if (sent >= end) break;
        Player& p = players[random() % players.size()];
        int pick = static_cast<int>(random() % 100);
        int level = static_cast<int>(random() % 400);
        double coins = static_cast<double>(random() % 5000);
        HttpResult r;
        int operation = pick < 5 ? 0 : pick < 30 ? 1 : pick < 50 ? 2 : pick < 70 ? 3 : pick < 85 ? 4 : 5;
        if (pick < 5) {
          Player fresh;
          r.status = backend->SignUp(client, &fresh) ? 200 : 500;
        } else if (pick < 30) {
          r = backend->Lookup(client, p);
        } else if (pick < 50) {
          r = backend->Replace(client, p, level, coins);
        } else if (pick < 70) {
          r = backend->WriteEntry(client, p, level, coins);
        } else if (pick < 85) {
          r = backend->TopPage(client, p);
        } else {
          r = backend->NextPage(client, p, Combined(level, 0));
        }
        auto done = Clock::now();
        if (r.status < 200 || r.status >= 300) {
          if (errors++ == 0) std::cerr << "first error (" << kOperationNames[operation] << "): " << r.status << " " << r.body.substr(0, 300) << "\n";
        }
        double ms = std::chrono::duration<double, std::milli>(done - sent).count();
        mine.push_back(ms);
        mineByOperation[static_cast<size_t>(operation)].push_back(ms);
        if (options.rate > 0) due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
      }
      std::lock_guard<std::mutex> lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      for (size_t i = 0; i < byOperation.size(); ++i)
        byOperation[i].insert(byOperation[i].end(), mineByOperation[i].begin(), mineByOperation[i].end());
    });
  }
  for (auto& w : workers) w.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  std::printf("%-28s %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms  errors %ld  (%zu requests, %d connections%s)\n",
              options.label.empty() ? options.target.c_str() : options.label.c_str(),
              static_cast<double>(latencies.size()) / elapsed, Percentile(latencies, 0.5), Percentile(latencies, 0.99),
              errors.load(), latencies.size(), options.connections,
              options.rate > 0 ? (", offered " + std::to_string(options.rate) + " req/s").c_str() : ", unthrottled");
  if (options.detail) {
    for (size_t i = 0; i < byOperation.size(); ++i) {
      std::sort(byOperation[i].begin(), byOperation[i].end());
      std::printf("    %-20s p50 %7.2f ms  p99 %7.2f ms  (%zu)\n", kOperationNames[i], Percentile(byOperation[i], 0.5),
                  Percentile(byOperation[i], 0.99), byOperation[i].size());
    }
  }
  return errors > 0 ? 1 : 0;
}
