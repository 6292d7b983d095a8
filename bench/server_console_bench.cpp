// The console's numbers at scale: seeds a year of analytics events for 100,000 players (about 25
// events a player, bounded) and their records into a store, folds the events, then times each
// chart's query and player lookups. Prints figures.
//
// usage: server_console_bench [STORE]   (default: a fresh SQLite file; or a PostgreSQL URI)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "server/app/server_runner.h"
#include "server/console/operations.h"
#include "server/console/stats_rollup.h"

namespace {

using server::json;
using Clock = std::chrono::steady_clock;

// Must stay a multiple of the 2000 players SeedPlayers writes per batch, as a batch is always
// filled to its end.
constexpr int kPlayers = 100000;
constexpr int64_t kDayMs = 86400000;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Stops the run when an operation fails, so that its time is never printed as a figure.
void Require(const server::console::OperationResult& result, const std::string& what) {
  if (result.status == 200) return;
  std::fprintf(stderr, "server_console_bench: %s answered %d: %s\n", what.c_str(), result.status, result.body.dump().c_str());
  std::exit(1);
}

// Each parameter is wrapped in an object that names its type, as in {"level_num": {"int": 3}}.
// With seconds left at 0 the event has no complete_time.
json Event(const std::string& uid, const char* name, int64_t time, int level, double seconds = 0) {
  json params{{"level_num", {{"int", level}}}};
  if (seconds > 0) params["complete_time"] = {{"double", seconds}};
  return json{{"service", "analytics"}, {"name", name}, {"time", time}, {"userId", uid}, {"params", params}};
}

// A player's year: a first day, then active days thinning out; a level or two a day.
void SeedPlayers(server::ServerContext& context, int64_t yearStart, int64_t* events) {
  // The fixed seed repeats the same draws on each run, so figures from two runs with the same
  // standard library describe the same players.
  std::mt19937 random(7);
  std::geometric_distribution<int> extraDays(0.25);
  std::uniform_int_distribution<int> firstDay(0, 364), gap(1, 9), levelsADay(1, 2), percent(0, 99);
  for (int batch = 0; batch < kPlayers; batch += 2000) {
    std::vector<server::WriteOp> records;
    std::unique_ptr<server::StoreTxn> txn = context.store->BeginWrite("~events");
    for (int p = batch; p < batch + 2000; ++p) {
      std::string uid = "player" + std::to_string(p);
      int day = firstDay(random), level = 1;
      // The limit is drawn anew before each day: the first day always passes, the next with
      // probability 0.75, the one after with 0.75 squared. The test on day keeps events inside the
      // 365 days, even after a gap of up to 9.
      for (int active = 0; active <= extraDays(random) && day < 365; ++active, day += gap(random)) {
        // One hour into the day, counted from yearStart and not from midnight. The last possible
        // day, 364, lands 23 hours before the time main took as now, so no event lies in the
        // future.
        int64_t time = yearStart + day * kDayMs + 3600000;
        for (int n = levelsADay(random); n > 0; --n, ++level) {
          txn->EventAppend(time, Event(uid, "level_start", time, level).dump());
          // The comma puts both the append and the count under the if, so *events grows only when
          // the event is written.
          if (percent(random) < 20) txn->EventAppend(time, Event(uid, "use_clue", time, level).dump()), ++*events;
          txn->EventAppend(time, Event(uid, "level_end", time, level, 20 + percent(random)).dump());
          *events += 2;
        }
        if (percent(random) < 30) txn->EventAppend(time, Event(uid, "fortune_spin", time, level).dump()), ++*events;
      }
      // The loop leaves level one past the last level played, hence level - 1: a player with days
      // of 2 and 1 levels ends at level 4 and is stored with CurrentLevel 3.
      records.push_back({{"Users", uid}, json{{"UserId", uid}, {"DeviceId", "device" + std::to_string(p)},
                                              {"Username", "Player " + std::to_string(p)}, {"Coins", 50.0}, {"CurrentLevel", level - 1}}});
    }
    txn->Commit();
    txn.reset();  // lets the next writer in
    // Write reports failure as false, so a made-up 500 result carries the batch number into
    // Require, which ends the run.
    if (!context.db->Write(records)) Require({500, json{{"batch", batch}}}, "writing the player records");
  }
}

// Sorts the times and takes the middle one, index 7 of 15 or 50 of 101, so a few slow calls, such
// as a cold first one, hardly move the figure. Needs times to be at least 1; an even count gives
// the upper of the two middle values.
double MedianMs(const std::function<void()>& run, int times) {
  std::vector<double> took;
  for (int i = 0; i < times; ++i) {
    auto start = Clock::now();
    run();
    took.push_back(Ms(start));
  }
  std::sort(took.begin(), took.end());
  return took[took.size() / 2];
}

}  // namespace

// Runs the server inside this process and works on the context its runner owns. The order matters:
// events are seeded before they are folded, and the backlog is empty before the first chart is
// timed.
int main(int argc, char** argv) {
  std::string dir = (std::filesystem::temp_directory_path() / ("lexicarta-console-bench-" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(dir);
  server::Settings settings;
  // Port 0 lets the system pick a free port, so the run does not collide with a server already
  // listening on this machine.
  settings.listen = "127.0.0.1:0";
  settings.dataDir = dir;
  settings.store = argc > 1 ? argv[1] : "";
  std::string error;
  auto runner = server::ServerRunner::Start(settings, &error);
  if (!runner) {
    std::fprintf(stderr, "cannot start: %s\n", error.c_str());
    return 2;
  }
  server::ServerContext& context = runner->Context();
  int64_t now = server::NowMillis();
  int64_t events = 0;
  auto start = Clock::now();
  SeedPlayers(context, now - 365 * kDayMs, &events);
  // Line buffering shows each figure as soon as it is ready, even when the output goes to a pipe
  // or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("store %s: seeded %d players and %lld events in %.1f s\n", context.store->Kind().c_str(), kPlayers,
              static_cast<long long>(events), Ms(start) / 1000);
  // Restarts the clock so that the folding figure leaves out the seeding.
  start = Clock::now();
  // The server's ticker folds beside this loop; the figure is the whole backlog's time.
  while (server::console::FoldStats(context, 20000) > 0 || server::console::PendingStats(context) > 0) {
  }
  std::printf("folded every event in %.1f s (%.0f events/s)\n", Ms(start) / 1000, static_cast<double>(events) / (Ms(start) / 1000));

  server::console::Actor actor{"bench", "cli"};
  for (const char* chart : {"players", "retention", "funnel", "difficulty", "coins", "daily"}) {
    json params{{"chart", chart}, {"days", 365}};
    double ms = MedianMs([&] { Require(server::console::RunOperation(context, actor, "stats.chart", {params, ""}), chart); }, 15);
    std::printf("chart %-10s %7.2f ms (median of 15)\n", chart, ms);
  }
  std::mt19937 random(3);
  std::uniform_int_distribution<int> anyone(0, kPlayers - 1);
  for (const char* by : {"userId", "deviceId", "name"}) {
    double ms = MedianMs([&] {
      // A new player for each call spreads the 101 lookups over the whole store instead of
      // repeating one.
      int p = anyone(random);
      // These must match the strings SeedPlayers stored: for p = 42, "player42", "device42" or
      // "Player 42".
      std::string q = std::string(by) == "userId" ? "player" + std::to_string(p) : std::string(by) == "deviceId" ? "device" + std::to_string(p) : "Player " + std::to_string(p);
      server::console::OperationResult found = server::console::RunOperation(context, actor, "players.find", {json{{"by", by}, {"q", q}}, ""});
      Require(found, "players.find by " + std::string(by));
      // A lookup that answers 200 but finds nobody would pass Require, so it is turned into a 404
      // and stops the run; each player asked for was seeded.
      if (found.body["players"].empty()) Require({404, json{{"q", q}}}, "players.find by " + std::string(by));
    }, 101);
    std::printf("player lookup by %-8s %6.3f ms (median of 101)\n", by, ms);
  }
  // Ends the runner before its data directory is deleted; context refers into it and must not be
  // used after this.
  runner.reset();
  std::filesystem::remove_all(dir);
  return 0;
}
