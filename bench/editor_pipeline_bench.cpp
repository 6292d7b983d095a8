// The content pipeline over whole editions: `level check` of each edition folder and of both, and
// a bundle of 420 levels (the size of an edition's map, daily and VIP levels) opened and sorted
// into the catalogue as the game does after a download. The 420 levels are the shipped levels of
// the Hebrew edition over and over, renamed, with their real pictures.
// Run: build/release/bench/editor_pipeline_bench
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <benchmark/benchmark.h>

#include "puzzle/level_bundle.h"
#include "puzzle/level_catalogue.h"
#include "tools/level_editor/bundle_packer.h"
#include "tools/level_editor/editor_commands.h"
#include "tools/level_editor/level_folder.h"
#include "support/bench_main.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBundleLevels = 420;

const fs::path kLevels = fs::path(LEXICARTA_CONTENT_DIR) / "levels";

int RunCheck(const std::vector<std::string>& folders) {
  int code = 0;
  for (const std::string& folder : folders) {
    std::ostringstream out;
    std::ostringstream err;
    code |= lex::editor::RunEditor({"level", "check", folder}, out, err);
  }
  return code;
}

void BM_LevelCheck(benchmark::State& state, std::vector<std::string> editions) {
  std::vector<std::string> folders;
  std::size_t levels = 0;
  for (const std::string& edition : editions) {
    folders.push_back((kLevels / edition).string());
    levels += lex::editor::ScanLevelFolder(kLevels / edition).levels.size();
  }
  for (auto _ : state) benchmark::DoNotOptimize(RunCheck(folders));
  state.counters["levels"] = static_cast<double>(levels);
  state.counters["levels/s"] = benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_LevelCheck, he, std::vector<std::string>{"he"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelCheck, en, std::vector<std::string>{"en"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelCheck, both, std::vector<std::string>{"he", "en"})->Unit(benchmark::kMillisecond);

const fs::path& BundleFile() {
  static const fs::path file = [] {
    const fs::path path = fs::temp_directory_path() / ("lexicarta_bench_" + std::to_string(::getpid()) + "_420.bundle");
    lex::editor::LevelFolder shipped = lex::editor::ScanLevelFolder(kLevels / "he");
    lex::editor::LevelFolder folder;
    folder.directory = shipped.directory;
    for (int i = 0; i < kBundleLevels; ++i) {
      lex::editor::FolderLevel level = shipped.levels[static_cast<std::size_t>(i) % shipped.levels.size()];
      level.source.level.name = "Level_" + std::to_string(i + 1);
      folder.levels.push_back(std::move(level));
    }
    std::vector<std::string> errors;
    if (!lex::editor::PackLevelFolder(folder, path, errors)) std::abort();
    return path;
  }();
  return file;
}

void BM_OpenAndCatalogue420Levels(benchmark::State& state) {
  std::string error;
  std::size_t catalogued = 0;
  for (auto _ : state) {
    auto bundle = lex::LevelBundle::Open(BundleFile(), error);
    if (!bundle) {
      bench::Fail(state, error);
      break;
    }
    lex::LevelCatalogue catalogue;
    catalogue.AddBundleLevels(bundle->Levels());
    catalogued = catalogue.levels.size() + catalogue.dailyLevels.size() + catalogue.vipLevels.size();
    benchmark::DoNotOptimize(catalogued);
  }
  state.counters["levels"] = static_cast<double>(catalogued);
  state.counters["bundle MB"] = static_cast<double>(fs::file_size(BundleFile())) / 1e6;
}
BENCHMARK(BM_OpenAndCatalogue420Levels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  BundleFile();  // packed once, before any timing
  const int status = bench::RunBenchmarks(argc, argv);
  fs::remove(BundleFile());
  return status;
}
