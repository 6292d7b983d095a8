// Figures of the world map's build: the first build of the shipped world (a node made for every
// level the path holds, the islands filed, the fog, the stars and the laboratory set) and a
// rebuild that reuses the nodes (a debug jump, a sign-in again), for catalogues of 360 levels
// (the shipped content) and 2,000 (more than the path holds: the build stops at its last point).
// Each figure is the build alone; loading the scene and showing the map are left out. The
// resident memory with the whole map built is printed once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_components.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "map/path_creator.h"
#include "platform/prefs_store.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/settings_prefs.h"
#include "puzzle/level_controller.h"
#include "ui/screen_controller.h"

using namespace lex;

namespace {

constexpr double kFrame = 1.0 / 60;

LevelPtr SimpleLevel() {
  auto level = std::make_shared<Level>();
  level->levelType = LevelType::RelatedWords;
  level->words = {"AB"};
  level->lettersMatrix = LettersMatrix(2, 1);
  level->lettersMatrix(0, 0) = "A";
  level->lettersMatrix(1, 0) = "B";
  return level;
}

// The main scene with the map screen shown and its colliders in place, not yet built.
struct World {
  engine::Runtime runtime;

  explicit World(int levelCount) {
    CommonData::Reset();
    platform::Prefs::Install(std::make_unique<platform::MemoryPrefsStore>());
    runtime.Assets().AddRoot(LEXICARTA_CONTENT_DIR);
    runtime.Assets().AddRoot(LEXICARTA_GENERATED_DIR);
    RegisterGameComponents(runtime.Registry());
    PathCreator::finishedLoadingLevels = false;
    runtime.Scenes().LoadScene("Main");
    runtime.FindPath("IntroCanvas")->SetActive(false);
    CommonData::settingsPrefs = std::make_shared<SettingsPrefs>();
    CommonData::dbUser = std::make_shared<DBUser>("bench");
    CommonData::dbUser->SetCurrentLevel(40);
    LevelController& levels = *LevelController::instance;
    for (int i = 0; i < levelCount; ++i) levels.levels.push_back(SimpleLevel());
    levels.isDoneBundle = true;
    ScreenController::instance->OpenScreen(ScreenController::Screens::Maps);
    runtime.AdvanceSeconds(0.6);
  }
  ~World() {
    CommonData::Reset();
    platform::Prefs::Install(nullptr);
  }

  // Builds the map and runs frames until it is built; the number of frames it took.
  int Build(bool again) {
    PathCreator& map = *PathCreator::instance;
    PathCreator::finishedLoadingLevels = false;
    map.StartCoroutine(map.CalculateLevelPathIE(again));
    int frames = 0;
    while (!PathCreator::finishedLoadingLevels && frames < 600) {
      runtime.AdvanceFrame(kFrame);
      ++frames;
    }
    return frames;
  }
};

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void BM_MapFirstBuild(benchmark::State& state) {
  const int levelCount = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(levelCount);
    state.ResumeTiming();
    world->Build(false);
    state.PauseTiming();
    state.counters["nodes"] = static_cast<double>(PathCreator::instance->levels.size());
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MapFirstBuild)->Arg(360)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MapRebuild(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  world.Build(false);
  for (auto _ : state) world.Build(true);
  state.counters["nodes"] = static_cast<double>(PathCreator::instance->levels.size());
}
BENCHMARK(BM_MapRebuild)->Arg(360)->Arg(2000)->Unit(benchmark::kMillisecond);

void PrintMemory() {
  const double before = ResidentMegabytes();
  World world(360);
  const double loaded = ResidentMegabytes();
  world.Build(false);
  std::printf("resident memory: %.1f MB before the scene, %.1f MB with the scene loaded, %.1f MB with the map of %zu "
              "nodes built (the engine's objects only: pictures are drawn by the front end)\n",
              before, loaded, ResidentMegabytes(), PathCreator::instance->levels.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PrintMemory();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
