// Load generator for the game's mixed backend workload. It speaks either our protocol or the
// Parse Server REST API (the same logical operations), on loopback, at full speed or at a fixed
// request rate, and prints requests per second and latency percentiles.
//
//   server_load_bench --target ours --url http://127.0.0.1:8787 --key-file admin.key [--rate 2000]
//   server_load_bench --target parse --url http://127.0.0.1:1337/parse --app-id APP --master-key KEY
//   server_load_bench --target ours --url URL --check yes [--start-file FILE]   (fault runs)
//   server_load_bench ... --same-coins yes   (record saves leave the coins as they are)
//
// Operations (weights): sign up (5), player lookup by DeviceId (25), replace a player record
// (20), write a leaderboard entry (20), top-5 page (15), next page with endAt/limitToLast (15).
//
// With --check, made for runs in which parts of the deployment are killed, each connection
// writes only its own players, each write carries a larger coin count than the one before, and
// afterwards every node is read back: it must hold its last acknowledged write or a later one
// (a refused write may still have been committed). Every acknowledged sign-up must be able to
// refresh its token. It also reports when writes were refused, and how.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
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
  bool check = false;   // owned players, counted writes, read back afterwards
  bool sameCoins = false;  // saves keep the setup's coins, so the server notes no coin change
  int timeoutMs = 30000;
  std::string startFile;  // written when the timed part begins
};

const char* kOperationNames[] = {"sign up", "lookup by DeviceId", "replace record", "write entry", "top-5 page", "next page"};

// Coin counts of one node's writes: the last acknowledged and the last sent. The setup's write
// (50 coins) is acknowledged before the run.
struct WriteCount {
  long acked = 50;
  long sent = 50;
};

struct Player {
  std::string uid;
  std::string token;
  std::string refreshToken;
  std::string deviceId;
  std::string objectId;   // Parse: the record's object id
  std::string boardId;    // Parse: the leaderboard entry's object id
  WriteCount record, entry;  // --check: written by one connection only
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
  virtual HttpResult SignUp(HttpClient& c, Player* p) = 0;  // fills *p when it succeeded
  virtual bool Setup(HttpClient& c, Player& p) = 0;
  virtual HttpResult Lookup(HttpClient& c, const Player& p) = 0;
  virtual HttpResult Replace(HttpClient& c, const Player& p, int level, double coins) = 0;
  virtual HttpResult WriteEntry(HttpClient& c, const Player& p, int level, double coins) = 0;
  virtual HttpResult TopPage(HttpClient& c, const Player& p) = 0;
  virtual HttpResult NextPage(HttpClient& c, const Player& p, double below) = 0;
  // For --check: the coins stored in the player's record or entry (nullopt when unreadable),
  // and whether the account's refresh token still works.
  virtual std::optional<double> StoredCoins(HttpClient&, const Player&, bool) { return std::nullopt; }
  virtual bool AccountKept(HttpClient&, const Player&) { return false; }
};

class OurBackend : public Backend {
 public:
  explicit OurBackend(std::string prefix) : prefix_(std::move(prefix)) {}
  HttpResult SignUp(HttpClient& c, Player* p) override {
    // The account is bound to its device, as the game's sign-up does.
    static std::atomic<uint64_t> fresh{0};
    if (p->deviceId.empty()) p->deviceId = "fresh-" + std::to_string(fresh++);
    json request{{"returnSecureToken", true}, {"deviceId", p->deviceId}};
    auto r = c.Send("POST", prefix_ + "/v1/accounts:signUp", request.dump());
    if (r.status != 200) return r;
    auto body = json::parse(r.body);
    p->uid = body["localId"];
    p->token = body["idToken"];
    p->refreshToken = body["refreshToken"];
    return r;
  }
  bool Setup(HttpClient& c, Player& p) override {
    return Replace(c, p, 1, 50).status == 200 && WriteEntry(c, p, 1, 50).status == 200;
  }
  std::optional<double> StoredCoins(HttpClient& c, const Player& p, bool entry) override {
    auto r = c.Send("GET", prefix_ + (entry ? "/UserLeaderboard/" : "/Users/") + p.uid + "/Coins.json", "", Auth(p));
    auto coins = json::parse(r.body, nullptr, false);
    if (r.status != 200 || !coins.is_number()) return std::nullopt;
    return coins.get<double>();
  }
  bool AccountKept(HttpClient& c, const Player& p) override {
    json body{{"grant_type", "refresh_token"}, {"refresh_token", p.refreshToken}};
    return c.Send("POST", prefix_ + "/v1/token", body.dump()).status == 200;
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
  HttpResult SignUp(HttpClient& c, Player* p) override {
    static std::atomic<uint64_t> counter{0};
    std::string id = "bench-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++);
    json body{{"authData", {{"anonymous", {{"id", id}}}}}};
    auto r = c.Send("POST", prefix_ + "/users", body.dump(), Headers(""));
    if (r.status != 200 && r.status != 201) return r;
    auto answer = json::parse(r.body);
    p->uid = answer["objectId"];
    p->token = answer["sessionToken"];
    return r;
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

bool Acknowledged(const HttpResult& r) { return r.status >= 200 && r.status < 300; }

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
    else if (name == "--check") o->check = value == "yes";
    else if (name == "--same-coins") o->sameCoins = value == "yes";
    else if (name == "--timeout-ms") o->timeoutMs = std::stoi(value);
    else if (name == "--start-file") o->startFile = value;
    else return false;
  }
  if (o->check && (o->target != "ours" || o->players < o->connections || o->sameCoins)) return false;
  return !o->url.empty() && (o->target == "ours" || o->target == "parse") && o->connections > 0 && o->players > 0;
}

// One write as the client saw it, in milliseconds since the timed part began.
struct WriteOutcome {
  double sentMs = 0;
  double doneMs = 0;
  int status = 0;  // 0: no answer
};

// What the connections measured, gathered when each is done.
struct Totals {
  std::mutex mutex;
  std::vector<double> latencies;
  std::vector<std::vector<double>> byOperation = std::vector<std::vector<double>>(6);
  std::vector<WriteOutcome> writes;  // --check
  std::vector<Player> signedUp;      // --check: acknowledged sign-ups
  long acknowledged[3] = {0, 0, 0};  // --check: sign-ups, records, entries
  std::atomic<long> errors{0};
};

struct Target {
  Backend& backend;
  std::string host;
  int port;
  const Options& options;
};

// Players with a record and a leaderboard entry each, made in parallel.
bool MakePlayers(const Target& target, std::vector<Player>& players) {
  std::atomic<size_t> next{0};
  std::atomic<int> setupErrors{0};
  std::vector<std::thread> setup;
  for (int t = 0; t < target.options.connections; ++t) {
    setup.emplace_back([&, t] {
      HttpClient client(target.host, target.port, target.options.timeoutMs);
      for (size_t i; (i = next++) < players.size();) {
        players[i].deviceId = "device-" + std::to_string(i) + "-" + std::to_string(t);
        if (!Acknowledged(target.backend.SignUp(client, &players[i])) || !target.backend.Setup(client, players[i])) ++setupErrors;
      }
    });
  }
  for (auto& t : setup) t.join();
  if (setupErrors > 0) std::cerr << "setup failed for " << setupErrors << " players\n";
  return setupErrors == 0;
}

// The player a connection works on next: any, or with --check one of its own.
Player& PickPlayer(std::vector<Player>& players, const Options& o, int connection, std::mt19937& random) {
  if (!o.check) return players[random() % players.size()];
  size_t owned = players.size() / static_cast<size_t>(o.connections);
  return players[(random() % owned) * static_cast<size_t>(o.connections) + static_cast<size_t>(connection)];
}

// One operation of the mix; with --check a write carries the next coin count of its node.
HttpResult RunOperation(const Target& target, HttpClient& client, Player& p, int operation, std::mt19937& random, Player* fresh) {
  int level = static_cast<int>(random() % 400);
  double coins = target.options.sameCoins ? 50 : static_cast<double>(random() % 5000);
  bool check = target.options.check;
  switch (operation) {
    case 0: return target.backend.SignUp(client, fresh);
    case 1: return target.backend.Lookup(client, p);
    case 2: return target.backend.Replace(client, p, level, check ? static_cast<double>(++p.record.sent) : coins);
    case 3: return target.backend.WriteEntry(client, p, level, check ? static_cast<double>(++p.entry.sent) : coins);
    case 4: return target.backend.TopPage(client, p);
    default: return target.backend.NextPage(client, p, Combined(level, 0));
  }
}

// One connection's share of the timed part.
void RunConnection(const Target& target, std::vector<Player>& players, int t, Clock::time_point start, Totals& totals) {
  const Options& options = target.options;
  HttpClient client(target.host, target.port, options.timeoutMs);
  std::mt19937 random(static_cast<unsigned>(t * 7919 + 1));
  std::vector<double> mine;
  std::vector<std::vector<double>> mineByOperation(6);
  std::vector<WriteOutcome> writes;
  std::vector<Player> signedUp;
  long acknowledged[3] = {0, 0, 0};
  auto end = start + std::chrono::seconds(options.seconds);
  auto sinceStart = [&](Clock::time_point at) { return std::chrono::duration<double, std::milli>(at - start).count(); };
  double interval = options.rate > 0 ? static_cast<double>(options.connections) / options.rate : 0;
  auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval * t / options.connections));
  for (;;) {
    if (options.rate > 0) std::this_thread::sleep_until(due);
    auto sent = options.rate > 0 ? due : Clock::now();
    if (sent >= end) break;
    Player& p = PickPlayer(players, options, t, random);
    int pick = static_cast<int>(random() % 100);
    int operation = pick < 5 ? 0 : pick < 30 ? 1 : pick < 50 ? 2 : pick < 70 ? 3 : pick < 85 ? 4 : 5;
    Player fresh;
    HttpResult r = RunOperation(target, client, p, operation, random, &fresh);
    auto done = Clock::now();
    bool ok = Acknowledged(r);
    if (!ok && totals.errors++ == 0)
      std::cerr << "first error (" << kOperationNames[operation] << "): " << r.status << " " << r.body.substr(0, 300) << r.error << "\n";
    if (options.check && operation != 1 && operation <= 3) {
      writes.push_back(WriteOutcome{sinceStart(sent), sinceStart(done), r.status});
      if (ok) ++acknowledged[operation == 0 ? 0 : operation - 1];
      if (ok && operation == 0) signedUp.push_back(fresh);
      if (ok && operation == 2) p.record.acked = p.record.sent;
      if (ok && operation == 3) p.entry.acked = p.entry.sent;
    }
    double ms = std::chrono::duration<double, std::milli>(done - sent).count();
    mine.push_back(ms);
    mineByOperation[static_cast<size_t>(operation)].push_back(ms);
    if (options.rate > 0) due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
  }
  std::lock_guard<std::mutex> lock(totals.mutex);
  totals.latencies.insert(totals.latencies.end(), mine.begin(), mine.end());
  for (size_t i = 0; i < totals.byOperation.size(); ++i)
    totals.byOperation[i].insert(totals.byOperation[i].end(), mineByOperation[i].begin(), mineByOperation[i].end());
  totals.writes.insert(totals.writes.end(), writes.begin(), writes.end());
  totals.signedUp.insert(totals.signedUp.end(), signedUp.begin(), signedUp.end());
  for (int i = 0; i < 3; ++i) totals.acknowledged[i] += acknowledged[i];
}

void PrintSummary(const Options& options, Totals& totals, double elapsed) {
  auto& latencies = totals.latencies;
  std::sort(latencies.begin(), latencies.end());
  std::printf("%-28s %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms  errors %ld  (%zu requests, %d connections%s)\n",
              options.label.empty() ? options.target.c_str() : options.label.c_str(),
              static_cast<double>(latencies.size()) / elapsed, Percentile(latencies, 0.5), Percentile(latencies, 0.99),
              totals.errors.load(), latencies.size(), options.connections,
              options.rate > 0 ? (", offered " + std::to_string(options.rate) + " req/s").c_str() : ", unthrottled");
  if (!options.detail) return;
  // So a reader can tell whether the generator itself was the limit.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("    load generator: %.2f cores busy over the whole run\n", cpu / elapsed);
  for (size_t i = 0; i < totals.byOperation.size(); ++i) {
    auto& sorted = totals.byOperation[i];
    std::sort(sorted.begin(), sorted.end());
    std::printf("    %-20s p50 %7.2f ms  p99 %7.2f ms  (%zu)\n", kOperationNames[i], Percentile(sorted, 0.5),
                Percentile(sorted, 0.99), sorted.size());
  }
}

// When writes were refused: from the first refused write sent to the last one answered, how
// many were refused (by answer) and acknowledged in that span, and the longest stretch of the
// run in which no write was acknowledged at all.
void ReportRefusals(std::vector<WriteOutcome> writes, double runMs) {
  std::map<int, long> refusedBy;
  double first = -1, last = -1, slowest = 0, slowestAt = 0;
  for (const auto& w : writes) {
    if (w.doneMs - w.sentMs > slowest) {
      slowest = w.doneMs - w.sentMs;
      slowestAt = w.sentMs;
    }
    if (w.status >= 200 && w.status < 300) continue;
    ++refusedBy[w.status];
    first = first < 0 ? w.sentMs : std::min(first, w.sentMs);
    last = std::max(last, w.doneMs);
  }
  std::vector<double> acks;
  for (const auto& w : writes)
    if (w.status >= 200 && w.status < 300) acks.push_back(w.doneMs);
  std::sort(acks.begin(), acks.end());
  double gap = acks.empty() ? runMs : std::max(acks.front(), runMs - acks.back());
  for (size_t i = 1; i < acks.size(); ++i) gap = std::max(gap, acks[i] - acks[i - 1]);
  char slowText[80];
  std::snprintf(slowText, sizeof slowText, "slowest write %.2f s (sent at +%.2f s)", slowest / 1000, slowestAt / 1000);
  if (refusedBy.empty()) {
    std::printf("  refused writes: none; longest stretch without an acknowledged write %.2f s; %s\n", gap / 1000, slowText);
    return;
  }
  long inside = static_cast<long>(std::count_if(acks.begin(), acks.end(), [&](double at) { return at >= first && at <= last; }));
  std::string by;
  for (const auto& [status, count] : refusedBy)
    by += (by.empty() ? "" : ", ") + (status == 0 ? std::string("no answer") : std::to_string(status)) + ": " + std::to_string(count);
  std::printf("  refused writes from +%.2f s to +%.2f s (%.2f s): %s; %ld acknowledged in that span\n", first / 1000,
              last / 1000, (last - first) / 1000, by.c_str(), inside);
  std::printf("  longest stretch without an acknowledged write %.2f s; %s\n", gap / 1000, slowText);
}

// A node of the check: stored coins must be at least the last acknowledged count (and no more
// than the last sent). Reads are tried again for a while: the run may end inside an outage.
bool NodeHolds(const Target& target, HttpClient& client, const Player& p, bool entry) {
  const WriteCount& count = entry ? p.entry : p.record;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (auto stored = target.backend.StoredCoins(client, p, entry))
      return *stored >= static_cast<double>(count.acked) && *stored <= static_cast<double>(count.sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

bool AccountHolds(const Target& target, HttpClient& client, const Player& p) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (target.backend.AccountKept(client, p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

// Reads back every player's record and entry and refreshes every acknowledged sign-up;
// prints what it found and answers whether every acknowledged write is there.
bool CheckWrites(const Target& target, const std::vector<Player>& players, const Totals& totals) {
  std::atomic<size_t> next{0};
  std::atomic<long> missing{0};
  size_t nodes = players.size() * 2, total = nodes + totals.signedUp.size();
  std::vector<std::thread> readers;
  for (int t = 0; t < target.options.connections; ++t) {
    readers.emplace_back([&] {
      HttpClient client(target.host, target.port, target.options.timeoutMs);
      for (size_t i; (i = next++) < total;) {
        bool holds = i < nodes ? NodeHolds(target, client, players[i / 2], i % 2 == 1)
                               : AccountHolds(target, client, totals.signedUp[i - nodes]);
        if (!holds && missing++ < 5) std::cerr << "missing: " << (i < nodes ? players[i / 2].uid : "a sign-up") << (i % 2 ? " entry" : " record") << "\n";
      }
    });
  }
  for (auto& t : readers) t.join();
  long acked = totals.acknowledged[0] + totals.acknowledged[1] + totals.acknowledged[2];
  std::printf("  acknowledged writes: %ld (%ld sign-ups, %ld records, %ld entries); read back %zu nodes and %zu accounts: %s\n",
              acked, totals.acknowledged[0], totals.acknowledged[1], totals.acknowledged[2], nodes, totals.signedUp.size(),
              missing == 0 ? "all present" : (std::to_string(missing.load()) + " MISSING").c_str());
  return missing == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArgs(argc, argv, &options)) {
    std::cerr << "usage: server_load_bench --target ours|parse --url URL [--rate N] [--seconds N] [--connections N]\n"
                 "       [--players N] [--app-id ID --master-key KEY] [--label TEXT] [--detail yes] [--timeout-ms N]\n"
                 "       [--check yes (ours only; players >= connections)] [--start-file FILE] [--same-coins yes]\n";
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
  Target target{*backend, host, port, options};

  std::vector<Player> players(static_cast<size_t>(options.players));
  if (!MakePlayers(target, players)) return 1;
  if (!options.startFile.empty()) std::ofstream(options.startFile) << "started\n";
  Totals totals;
  auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < options.connections; ++t)
    workers.emplace_back([&, t] { RunConnection(target, players, t, start, totals); });
  for (auto& w : workers) w.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  PrintSummary(options, totals, elapsed);
  if (!options.check) return totals.errors > 0 ? 1 : 0;
  ReportRefusals(totals.writes, elapsed * 1000);
  return CheckWrites(target, players, totals) ? 0 : 1;
}
