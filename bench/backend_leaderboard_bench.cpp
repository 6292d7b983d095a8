// Reading one 50-entry page of a leaderboard: the answer parsed with its members in order, each
// entry read as a record, and the paging position taken, as GetEndless does for every page.
// The answer comes from memory, so the figure is the client's own work.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "backend/database_manager.h"
#include "backend/user_leaderboard.h"
#include "engine/log.h"
#include "platform/connectivity.h"
#include "platform/web_requests.h"
#include "support/bench_main.h"

namespace {

class Online : public platform::ConnectivityMonitor {
 public:
  bool IsConnected() const override { return true; }
};

// Answers every request with the same page at once.
class PageAnswer : public platform::WebRequests {
 public:
  explicit PageAnswer(std::string body) : body_(std::move(body)) {}
  engine::Task<platform::HttpResponse> Send(platform::HttpRequest) override {
    platform::HttpResponse response;
    response.status = 200;
    response.body = body_;
    return engine::Task<platform::HttpResponse>::FromResult(response);
  }
  std::unique_ptr<platform::EventStream> OpenEventStream(platform::HttpRequest, platform::StreamCallbacks) override {
    return nullptr;
  }

 private:
  std::string body_;
};

std::string FiftyEntries() {
  nlohmann::ordered_json page = nlohmann::ordered_json::object();
  for (int i = 0; i < 50; ++i) {
    const double combined = 100 + i + (i * 137 % 100000) / 100000.0;
    page["u" + std::to_string(1000 + i)] = {{"Username", "Player number " + std::to_string(i)},
                                            {"Level", 100 + i},
                                            {"Coins", float(i * 137 % 100000)},
                                            {"CombinedLevelCoins", combined},
                                            {"PhotoURL", "https://graph.example/" + std::to_string(i) + "/picture"},
                                            {"IsVIP", i % 3 == 0}};
  }
  return page.dump();
}

void BM_Parse50EntryLeaderboardPage(benchmark::State& state) {
  engine::SetLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
  const std::string body = FiftyEntries();
  platform::Connectivity::Install(std::make_unique<Online>());
  platform::Web::Install(std::make_unique<PageAnswer>(body));
  const lex::DatabaseReference board("http://bench", "UserLeaderboard");
  auto firstPage = lex::DatabaseManager::GetEndless<lex::UserLeaderboard>(-1, true, board, "CombinedLevelCoins", 50);
  if (!firstPage.IsCompletedSuccessfully() || !firstPage.Result().list || firstPage.Result().list->size() != 50)
    bench::Fail(state, "the page did not read as 50 entries");
  for (auto _ : state) {
    // Without a runtime the continuations run at once, so the page is ready on return.
    engine::Task<lex::EndLessObj<lex::UserLeaderboard>> page =
        lex::DatabaseManager::GetEndless<lex::UserLeaderboard>(-1, true, board, "CombinedLevelCoins", 50);
    benchmark::DoNotOptimize(page.Result());
  }
  platform::Web::Install(nullptr);
  platform::Connectivity::Install(nullptr);
  engine::SetLogSink(nullptr);
  state.SetLabel(std::to_string(body.size()) + " bytes");
}
BENCHMARK(BM_Parse50EntryLeaderboardPage)->Unit(benchmark::kMicrosecond);

}  // namespace

LEXICARTA_BENCHMARK_MAIN()
