// The protected preferences store: a sealed, atomic write of a 2 KB value (the size of a player
// record) with the file flushed to the disk, alone and next to 200 other values (level records),
// and a read. The store lives in $LEXICARTA_BENCH_DIR, or a fresh folder of the temporary folder;
// the figures depend on that disk's flush time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "platform/prefs_store_sodium.h"
#include "support/bench_main.h"

namespace {

std::string BenchFolder(const std::string& name) {
  const char* base = std::getenv("LEXICARTA_BENCH_DIR");
  auto folder = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                ("lexicarta-prefs-bench-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(folder);
  return folder.string();
}

const std::string kRecord(2048, 'r');

// False when the store refuses a write (an unwritable folder): the figures would time failures.
bool Fill(platform::SodiumPrefsStore& store, int otherValues) {
  for (int i = 0; i < otherValues; ++i)
    if (!store.Write("Level_" + std::to_string(i), std::string(300, 'w'))) return false;
  return store.Write("User", kRecord);
}

void BM_SealedAtomicWrite2KB(benchmark::State& state) {
  engine::SetLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
  std::string folder = BenchFolder("write" + std::to_string(state.range(0)));
  {
    platform::SodiumPrefsStore store(folder);
    if (!Fill(store, static_cast<int>(state.range(0)))) bench::Fail(state, "cannot write into " + folder);
    for (auto _ : state) benchmark::DoNotOptimize(store.Write("User", kRecord));
  }
  std::filesystem::remove_all(folder);
  engine::SetLogSink(nullptr);
  state.SetLabel(std::to_string(state.range(0)) + " other values");
}
BENCHMARK(BM_SealedAtomicWrite2KB)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Read2KB(benchmark::State& state) {
  engine::SetLogSink([](engine::LogLevel, std::string_view, std::string_view) {});
  std::string folder = BenchFolder("read");
  {
    platform::SodiumPrefsStore store(folder);
    if (!Fill(store, 0) || store.Read("User").value != kRecord) bench::Fail(state, "cannot write into " + folder);
    for (auto _ : state) benchmark::DoNotOptimize(store.Read("User"));
  }
  std::filesystem::remove_all(folder);
  engine::SetLogSink(nullptr);
}
BENCHMARK(BM_Read2KB)->Unit(benchmark::kMicrosecond);

}  // namespace

LEXICARTA_BENCHMARK_MAIN()
