// The main of the Google Benchmark programs: runs the benchmarks the command line names and
// exits 1 when any of them stopped with an error (state.SkipWithError), so that a benchmark
// whose subject did not start fails the run instead of standing in the table without a figure.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace bench {

// The console table as usual, remembering the runs that stopped with an error.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
 public:
  int errors = 0;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) ++errors;
    ConsoleReporter::ReportRuns(runs);
  }
};

inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ErrorCountingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.errors > 0) {
    std::fprintf(stderr, "%d benchmark%s stopped with an error (ERROR OCCURRED above)\n", reporter.errors,
                 reporter.errors == 1 ? "" : "s");
    return 1;
  }
  return 0;
}

}  // namespace bench

#define LEXICARTA_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
