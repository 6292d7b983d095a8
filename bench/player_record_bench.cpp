// The player record: its JSON round trip (write and read back), and SaveUserLocaly, which seals
// the record into the protected preferences store and rewrites the store's file atomically,
// alone and next to 200 other values (level records). The store lives in $LEXICARTA_BENCH_DIR,
// or a fresh folder of the temporary folder; the save figures depend on that disk's flush time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "player/common_data.h"
#include "engine/log.h"
#include "platform/prefs_store_sodium.h"
#include "player/db_user.h"
#include "backend/json_form.h"
#include "player/player_api.h"
#include "support/bench_main.h"

namespace {

lex::DBUser FullRecord() {
  lex::DBUser user("Dana Levi", "dana@example.org", "fb-10153", "https://graph.example/10153/picture", "Jq8f3kLm",
                   "d-4f1c-9a77", std::nullopt);
  user.SetCoins(12345.5f);
  user.SetCurrentLevel(141);
  user.SetDailyLevelTime(1718012345678.0);
  user.SetDailyLevelNum(37);
  user.SetIsVIP(true);
  user.SetVIPLevelNum(12);
  return user;
}

void BM_PlayerRecordJsonRoundTrip(benchmark::State& state) {
  const lex::DBUser user = FullRecord();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = lex::ToJsonText(user);
    bytes = text.size();
    benchmark::DoNotOptimize(lex::FromJsonText<lex::DBUser>(text));
  }
  state.SetLabel(std::to_string(bytes) + " bytes of JSON");
}
BENCHMARK(BM_PlayerRecordJsonRoundTrip)->Unit(benchmark::kMicrosecond);

std::string BenchFolder(const std::string& name) {
  const char* base = std::getenv("LEXICARTA_BENCH_DIR");
  auto folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("lexicarta-record-bench-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(folder);
  return folder.string();
}

void BM_SaveUserLocaly(benchmark::State& state) {
  engine::SetLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
  const std::string folder = BenchFolder("save" + std::to_string(state.range(0)));
  {
    auto store = std::make_unique<platform::SodiumPrefsStore>(folder);
    for (int i = 0; i < state.range(0); ++i) store->Write("Level_" + std::to_string(i), std::string(300, 'w'));
    platform::Prefs::Install(std::move(store));
    lex::CommonData::dbUser = std::make_shared<lex::DBUser>(FullRecord());
    lex::PlayerAPI::SaveUserLocaly();
    if (!platform::Prefs::Get().HasKey("User")) bench::Fail(state, "the record was not saved into " + folder);
    for (auto _ : state) lex::PlayerAPI::SaveUserLocaly();
    lex::CommonData::Reset();
    platform::Prefs::Install(nullptr);
  }
  std::filesystem::remove_all(folder);
  engine::SetLogSink(nullptr);
  state.SetLabel(std::to_string(state.range(0)) + " other values");
}
BENCHMARK(BM_SaveUserLocaly)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

LEXICARTA_BENCHMARK_MAIN()
