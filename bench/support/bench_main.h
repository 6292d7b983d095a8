// The main of the Google Benchmark programs, and the way their benchmarks stop when what they
// measure did not start: bench::Fail puts the reason in the table in place of the figures, and
// the run then exits 1, so that no script reads a failure as a figure.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace bench {

inline std::atomic<int>& FailedRuns() {
  static std::atomic<int> failed{0};
  return failed;
}

// Stops this benchmark with `why`; the program will exit 1.
inline void Fail(benchmark::State& state, const std::string& why) {
  ++FailedRuns();
  state.SkipWithError(why.c_str());
}

inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (const int failed = FailedRuns(); failed > 0) {
    std::fprintf(stderr, "%d benchmark run%s stopped with an error\n", failed, failed == 1 ? "" : "s");
    return 1;
  }
  return 0;
}

}  // namespace bench

#define LEXICARTA_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
