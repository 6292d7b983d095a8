// Figures of the board: laying out an 8x8 level (OrganizeBoard and the layout pass that places
// its tiles), with the tiles of the previous board reused, and with every tile made anew.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "player/common_data.h"
#include "app/game_components.h"
#include "engine/layout_system.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "player/db_user.h"
#include "puzzle/board_ui.h"

using namespace lex;

namespace {

// An 8x8 riddle with three answers and decoys elsewhere.
LevelPtr EightByEight(int side = 8) {
  auto level = std::make_shared<Level>();
  level->levelType = LevelType::Riddle;
  level->words = {"ABCDEFGH", "IJKLMNOP", "QRSTU"};
  level->lettersMatrix = LettersMatrix(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) level->lettersMatrix(x, y) = std::string(1, static_cast<char>('A' + (y * side + x) % 26));
  return level;
}

struct Board {
  engine::Runtime runtime;
  Board() {
    runtime.Assets().AddRoot(LEXICARTA_CONTENT_DIR);
    runtime.Assets().AddRoot(LEXICARTA_GENERATED_DIR);
    RegisterGameComponents(runtime.Registry());
    runtime.Scenes().LoadScene("Main");
    runtime.FindPath("BoardCanvas")->SetActive(true);
    CommonData::dbUser = std::make_shared<DBUser>("bench");
    CommonData::dbUser->SetCurrentLevel(20);
    CommonData::currLevelPlaying = 20;
    runtime.AdvanceFrame(1.0 / 60);
  }
  ~Board() { CommonData::Reset(); }
};

void BM_OrganizeBoard8x8ReusingTiles(benchmark::State& state) {
  Board board;
  LevelPtr level = EightByEight();
  BoardUI::instance->OrganizeBoard(level);
  board.runtime.AdvanceFrame(1.0 / 60);
  for (auto _ : state) {
    BoardUI::instance->OrganizeBoard(level);
    board.runtime.Layout().Run();
    state.PauseTiming();
    board.runtime.AdvanceFrame(1.0 / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OrganizeBoard8x8ReusingTiles)->Unit(benchmark::kMillisecond);

void BM_OrganizeBoard8x8WithNewTiles(benchmark::State& state) {
  Board board;
  LevelPtr level = EightByEight(), tiny = EightByEight(1);
  tiny->words = {"A"};
  for (auto _ : state) {
    state.PauseTiming();
    BoardUI::instance->OrganizeBoard(tiny);  // leaves one tile, so the 8x8 board makes 63 anew
    board.runtime.AdvanceFrame(1.0 / 60);
    state.ResumeTiming();
    BoardUI::instance->OrganizeBoard(level);
    board.runtime.Layout().Run();
  }
}
BENCHMARK(BM_OrganizeBoard8x8WithNewTiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
