// Leaderboards and invitations at the scale of a live game, over loopback HTTP to an embedded
// server (SQLite) holding 100,000 players on the coin-and-level board and 10,000 times on one
// level:
// - one page of a board as the leaderboard dialog reads it, through the game's own client
//   (PlayerAPI and LevelAPI over curl, the answer parsed into records on the main thread):
//   the first page of the player board, the later pages down to 50 entries, and a level board;
//   the figures are the p50 and p99 latency of a page, in milliseconds;
// - invitations accepted by the server: new players each accept one invitation from four
//   connections at once, spread over 100 inviters or all crediting one inviter.
// The server lives in $LEXICARTA_BENCH_DIR, or a fresh folder of the temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "backend/database_manager.h"
#include "backend/db_paths.h"
#include "backend/user_leaderboard.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/connectivity.h"
#include "platform/settings.h"
#include "platform/web_requests_curl.h"
#include "player/common_data.h"
#include "player/player_api.h"
#include "puzzle/level_api.h"
#include "server/embedded_server.h"
#include "server/http/http_client.h"
#include "support/bench_main.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPlayers = 100000;
constexpr int kTimes = 10000;
constexpr int kLevel = 7;

class Online : public platform::ConnectivityMonitor {
 public:
  bool IsConnected() const override { return true; }
};

// The server with its boards, and the game's client signed in to it.
struct World {
  World() {
    const char* base = std::getenv("LEXICARTA_BENCH_DIR");
    folder = (std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
              ("lexicarta-social-bench-" + std::to_string(::getpid())))
                 .string();
    std::filesystem::remove_all(folder);
    std::string error;
    server = server::EmbeddedServer::Start({folder, "127.0.0.1:0", "", {}}, &error);
    if (!server) {
      std::fprintf(stderr, "social_links_bench: the server did not start: %s\n", error.c_str());
      std::exit(1);
    }
    admin = std::make_unique<server::HttpClient>("127.0.0.1", server->Port());
    Seed();
    platform::Connectivity::Install(std::make_unique<Online>());
    platform::Web::Install(std::make_unique<platform::CurlWebRequests>());
    platform::Settings::Current().Set("databaseUrl", server->BaseUrl());
    lex::DatabaseManager::reference = lex::DatabaseReference(server->BaseUrl());
    lex::DBPaths::InitPaths(*lex::DatabaseManager::reference);
    nlohmann::json account = nlohmann::json::parse(admin->Send("POST", "/v1/accounts:signUp", "{}").body);
    lex::CommonData::authUser = std::make_shared<lex::AuthAccount>(
        lex::AuthAccount{account["localId"], account["idToken"], "", true});
  }
  ~World() {
    platform::Web::Install(nullptr);
    platform::Connectivity::Install(nullptr);
    lex::CommonData::Reset();
    server.reset();
    std::filesystem::remove_all(folder);
  }
  server::HttpResult Admin(const std::string& method, const std::string& target, const std::string& body) {
    return admin->Send(method, target, body, {{"Authorization", "Bearer " + server->AdminKey()}});
  }
  void Seed() {
    nlohmann::json board = nlohmann::json::object();
    for (int i = 0; i < kPlayers; ++i) {
      const int level = i % 2000, coins = i * 7919 % 100000;
      board["u" + std::to_string(i)] = {{"Username", "Player " + std::to_string(i)}, {"Level", level}, {"Coins", coins},
                                        {"CombinedLevelCoins", lex::PlayerAPI::GetCombinedValue(float(coins), level)},
                                        {"PhotoURL", nullptr}, {"IsVIP", i % 5 == 0}};
    }
    Admin("PUT", "/UserLeaderboard.json", board.dump());
    nlohmann::json times = nlohmann::json::object();
    for (int i = 0; i < kTimes; ++i)
      times["u" + std::to_string(i)] = {{"Username", "Player " + std::to_string(i)},
                                        {"CompleteTime", 5 + (i * 37 % 9000) / 100.0}, {"CreatedAt", 1718012345678.0}};
    Admin("PUT", "/LevelLeaderboard/" + std::to_string(kLevel) + ".json", times.dump());
  }
  // Runs frames until the task has finished; the page's latency in milliseconds.
  template <class T>
  double Await(const engine::Task<T>& task, Clock::time_point start) {
    while (!task.IsCompleted()) runtime.AdvanceFrame(0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  engine::Runtime runtime;
  std::string folder;
  std::unique_ptr<server::EmbeddedServer> server;
  std::unique_ptr<server::HttpClient> admin;
};

World* world = nullptr;

void Percentiles(benchmark::State& state, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
}

// The first page of the player board, then the nine pages below it, as the load-more button reads them;
// an iteration's time is the pages it measures, added up.
void BM_PlayerBoardPages(benchmark::State& state) {
  const bool later = state.range(0) == 1;
  std::vector<double> samples;
  for (auto _ : state) {
    double walked = 0;  // the pages this run measures, added up
    for (int page = 0; page < 10; ++page) {
      const auto start = Clock::now();
      auto read = lex::PlayerAPI::GetLeaderboard(page == 0, "General");
      const double ms = world->Await(read, start);
      if (!read.Result()) return bench::Fail(state, "page " + std::to_string(page + 1) + " of the player board answered nothing");
      if ((page > 0) != later) continue;
      samples.push_back(ms);
      walked += ms;
    }
    state.SetIterationTime(walked / 1000.0);
  }
  Percentiles(state, samples);
  state.SetLabel(later ? "later pages, down to 50 entries" : "first page");
}
BENCHMARK(BM_PlayerBoardPages)->Arg(0)->Arg(1)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LevelBoardPage(benchmark::State& state) {
  std::vector<double> samples;
  for (auto _ : state) {
    lex::LevelAPI::levelLeaderboardLocal.clear();  // a board not read before in this process
    const auto start = Clock::now();
    auto read = lex::LevelAPI::GetLeaderboard(true, "CompleteTime", kLevel, 5);
    const double ms = world->Await(read, start);
    if (!read.Result()) return bench::Fail(state, "the level board answered nothing");
    samples.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  Percentiles(state, samples);
}
BENCHMARK(BM_LevelBoardPage)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Invitee {
  std::string uid, token;
};

// `count` new players with records, who have not accepted an invitation yet.
std::vector<Invitee> NewPlayers(int count) {
  std::vector<Invitee> players;
  for (int i = 0; i < count; ++i) {
    nlohmann::json account = nlohmann::json::parse(world->admin->Send("POST", "/v1/accounts:signUp", "{}").body);
    Invitee player{account["localId"], account["idToken"]};
    world->admin->Send("PUT", "/Users/" + player.uid + ".json",
                       nlohmann::json{{"UserId", player.uid}, {"Username", "New"}, {"Coins", 50}}.dump(),
                       {{"Authorization", "Bearer " + player.token}});
    players.push_back(std::move(player));
  }
  return players;
}

void BM_InvitationsAccepted(benchmark::State& state) {
  const int inviters = static_cast<int>(state.range(0));
  for (int i = 0; i < inviters; ++i)
    world->Admin("PUT", "/Users/inviter" + std::to_string(i) + ".json",
                 nlohmann::json{{"UserId", "inviter" + std::to_string(i)}, {"Username", "Inviter"}, {"Coins", 0}}.dump());
  constexpr int kConnections = 4, kEach = 250;
  int64_t accepted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::vector<Invitee>> batches;
    for (int c = 0; c < kConnections; ++c) batches.push_back(NewPlayers(kEach));
    state.ResumeTiming();
    std::atomic<int64_t> ok{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kConnections; ++c)
      threads.emplace_back([&, c] {
        server::HttpClient client("127.0.0.1", world->server->Port());
        for (size_t i = 0; i < batches[c].size(); ++i) {
          const std::string inviter = "inviter" + std::to_string((c * kEach + int(i)) % inviters);
          server::HttpResult result = client.Send("POST", "/v1/invitations:accept", nlohmann::json{{"inviterId", inviter}}.dump(),
                                                  {{"Authorization", "Bearer " + batches[c][i].token}});
          if (result.status == 200) ++ok;
        }
      });
    for (std::thread& thread : threads) thread.join();
    if (ok != kConnections * kEach)
      return bench::Fail(state, std::to_string(kConnections * kEach - ok) + " invitations were refused");
    accepted += ok;
  }
  state.counters["accepted_per_s"] = benchmark::Counter(double(accepted), benchmark::Counter::kIsRate);
  state.SetLabel(inviters == 1 ? "all crediting one inviter" : "spread over " + std::to_string(inviters) + " inviters");
}
BENCHMARK(BM_InvitationsAccepted)->Arg(100)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  engine::SetLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
  benchmark::Initialize(&argc, argv);
  world = new World;
  benchmark::RunSpecifiedBenchmarks();
  delete world;
  benchmark::Shutdown();
  engine::SetLogSink(nullptr);
  return bench::FailedRuns() > 0 ? 1 : 0;
}
