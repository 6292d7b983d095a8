// Figures of the engine runtime: one frame with many objects and tweens, and finding by path.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/runtime.h"
#include "engine/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_components.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "support/bench_main.h"

using namespace engine;

namespace {

// A UI tree of `count` objects: a canvas with panels of 50 cells, every panel laid out by a grid,
// a text on every fifth cell.
void BuildTree(Runtime& runtime, int count) {
  SceneObject* camera = runtime.CreateObject("camera");
  camera->SetLocalPosition({0, 0, -10});
  camera->AddComponent<Camera>();
  SceneObject* canvas = runtime.CreateObject("canvas", nullptr, true);
  canvas->AddComponent<Canvas>();
  // The camera and canvas count towards `count`, and a full panel adds 51 objects, itself and its
  // 50 cells. For 5000 that gives (5000 - 2) / 51 = 98 full panels, panel0 to panel97.
  int made = 2;
  for (int p = 0; made < count; ++p) {
    SceneObject* panel = canvas->CreateChild("panel" + std::to_string(p), true);
    panel->SetSize({1000, 1000});
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {90, 90};
    ++made;
    // Both limits matter: with a count of 60, panel0 takes the total to 53 and panel1 stops after
    // six cells.
    for (int c = 0; c < 50 && made < count; ++c, ++made) {
      SceneObject* cell = panel->CreateChild("cell" + std::to_string(c), true);
      cell->AddComponent<Image>();
      if (c % 5 == 0) cell->AddComponent<Text>()->text = "א";
    }
  }
}

void BM_FrameWith5000ObjectsAnd1000Tweens(benchmark::State& state) {
  Runtime runtime;
  BuildTree(runtime, 5000);
  SceneObject* canvas = runtime.FindPath("canvas");
  int tweens = 0;
  for (SceneObject* panel : canvas->Children())
    for (SceneObject* cell : panel->Children())
      if (tweens < 1000) {
        // The endless yoyo keeps every tween running however many frames the benchmark takes. At
        // 50 cells a panel, the 1000 tweens fall on the first 20 panels.
        Tweens::Scale(cell, 1.2f, 1000.0f).SetLoops(-1, LoopType::Yoyo);
        ++tweens;
      }
  // One frame runs untimed, so work done only on a new tree's first frame stays out of the figure.
  runtime.AdvanceFrame(1.0 / 60);
  for (auto _ : state) runtime.AdvanceFrame(1.0 / 60);
  state.counters["tweens"] = runtime.Tweens().Count();
}
BENCHMARK(BM_FrameWith5000ObjectsAnd1000Tweens)->Unit(benchmark::kMillisecond);

void BM_FindSixLevelPath(benchmark::State& state) {
  Runtime runtime;
  BuildTree(runtime, 5000);
  // The tree must be large enough to hold panel50, since the result is used unchecked.
  SceneObject* deep = runtime.FindPath("canvas/panel50/cell10");
  // Each pass hangs the new child under the last one, giving the nested chain
  // level0/level1/level2.
  for (int i = 0; i < 3; ++i) deep = deep->CreateChild("level" + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(runtime.Root().Find("canvas/panel50/cell10/level0/level1/level2"));
}
BENCHMARK(BM_FindSixLevelPath);

}  // namespace

LEXICARTA_BENCHMARK_MAIN()
