// Reading a content bundle of 1,000 levels (8x8 grids, six words, a 30 KB picture each): opening
// it (archive directory and the whole index), verifying every picture, and sorting the levels
// into the catalogue. Run: build/release/bench/puzzle_bundle_bench
#include <unistd.h>

#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

#include "puzzle/level_bundle.h"
#include "puzzle/level_catalogue.h"
#include "support/bench_main.h"

namespace {

constexpr int kLevels = 1000;

// The static is filled by a lambda, so the first call writes the bundle and later calls only
// return its path. The process id in the name keeps simultaneous runs apart.
const std::filesystem::path& BundleFile() {
  static const std::filesystem::path file = [] {
    const auto path = std::filesystem::temp_directory_path() / ("lexicarta_bench_" + std::to_string(::getpid()) + ".bundle");
    // A fixed seed gives the same letters and picture bytes on every run, so figures from
    // different runs compare.
    std::mt19937 random(42);
    std::vector<lex::Level> levels;
    std::vector<lex::BundlePicture> pictures;
    for (int i = 0; i < kLevels; ++i) {
      lex::Level level;
      level.name = "Level_" + std::to_string(i + 1);
      level.levelType = static_cast<lex::LevelType>(i % 6);
      level.lettersMatrix = lex::LettersMatrix(8, 8);
      for (int x = 0; x < 8; ++x) {
        // Even levels hold a Hebrew letter of two UTF-8 bytes in each cell, odd ones random
        // single-byte A to Z.
        for (int y = 0; y < 8; ++y) level.lettersMatrix(x, y) = i % 2 == 0 ? "ש" : std::string(1, static_cast<char>('A' + random() % 26));
      }
      level.words = {"WORDONE", "WORDTWO", "THREE", "FOURTH", "FIFTH", "SIXTHS"};
      level.levelImage = "pictures/" + std::to_string(i) + ".png";
      // Only the eight signature bytes are PNG; random filler that hardly compresses follows up to
      // 30,000 bytes, about 30 MB over 1,000 levels.
      std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
      while (png.size() < 30000) png.push_back(static_cast<unsigned char>(random()));
      // This reads level.levelImage, so it must come before the level is moved away on the next
      // line.
      pictures.push_back({level.levelImage, std::move(png)});
      levels.push_back(std::move(level));
    }
    std::string error;
    if (!lex::WriteLevelBundle(path, levels, pictures, error)) std::abort();
    return path;
  }();
  return file;
}

void BM_OpenBundle(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    // The bundle is destroyed at the end of each pass, so closing it is timed too.
    auto bundle = lex::LevelBundle::Open(BundleFile(), error);
    if (!bundle) bench::Fail(state, error);
    benchmark::DoNotOptimize(bundle);
  }
  state.counters["bundle MB"] = static_cast<double>(std::filesystem::file_size(BundleFile())) / 1e6;
}
BENCHMARK(BM_OpenBundle)->Unit(benchmark::kMillisecond);

void BM_OpenBundleAndFillCatalogue(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    auto bundle = lex::LevelBundle::Open(BundleFile(), error);
    if (!bundle) {
      bench::Fail(state, error);
      break;
    }
    // A new catalogue for each pass keeps levels from piling up. Opening is timed as well, so the
    // sorting cost is the difference from BM_OpenBundle.
    lex::LevelCatalogue catalogue;
    catalogue.AddBundleLevels(bundle->Levels());
    benchmark::DoNotOptimize(catalogue.levels.size());
  }
}
BENCHMARK(BM_OpenBundleAndFillCatalogue)->Unit(benchmark::kMillisecond);

void BM_VerifyBundlePictures(benchmark::State& state) {
  std::string error;
  // Opened once before the loop, so the timing covers the verification alone.
  auto bundle = lex::LevelBundle::Open(BundleFile(), error);
  if (!bundle) bench::Fail(state, error);
  for (auto _ : state) {
    if (!bundle->VerifyPictures(error)) bench::Fail(state, error);
  }
}
BENCHMARK(BM_VerifyBundlePictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  BundleFile();  // written once, before any timing
  const int status = bench::RunBenchmarks(argc, argv);
  // The path is already cached, so this call doesn't write the bundle again.
  std::filesystem::remove(BundleFile());
  return status;
}
