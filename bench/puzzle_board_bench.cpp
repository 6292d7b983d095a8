// Figures of the board: laying out an 8x8 level (OrganizeBoard and the first frame after it, in
// which the new tiles start, their tweens begin and the layout pass places them), with the tiles
// of the previous board reused, and with every tile made anew. The scene is the board canvas of
// the game's main scene with its own templates and sprites; a board that did not lay out all 64
// tiles and the three answers stops the run with an error.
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
#include "puzzle/letter_controller.h"
#include "support/bench_main.h"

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

  // Lays `level` out and runs the frame that follows, as the game does.
  void LayOut(const LevelPtr& level) {
    if (BoardUI::instance) BoardUI::instance->OrganizeBoard(level);
    runtime.AdvanceFrame(1.0 / 60);
  }
};

// Empty when the board shows `level` whole: every tile in place and every answer found in the grid.
std::string Missing(const LevelPtr& level) {
  if (!BoardUI::instance) return "the main scene has no board";
  const TileGrid& tiles = LetterController::boardLetters;
  for (int y = 0; y < level->lettersMatrix.Rows(); ++y)
    for (int x = 0; x < level->lettersMatrix.Columns(); ++x)
      if (!tiles.Contains({x, y}) || !tiles.At({x, y})) return "no tile at " + std::to_string(x) + "," + std::to_string(y);
  if (BoardUI::instance->wordsIndexes.size() < level->words.size()) return "the answers were not placed";
  return "";
}

void BM_OrganizeBoard8x8ReusingTiles(benchmark::State& state) {
  Board board;
  LevelPtr level = EightByEight();
  board.LayOut(level);
  if (std::string missing = Missing(level); !missing.empty()) bench::Fail(state, missing);
  for (auto _ : state) board.LayOut(level);
}
BENCHMARK(BM_OrganizeBoard8x8ReusingTiles)->Unit(benchmark::kMillisecond);

void BM_OrganizeBoard8x8WithNewTiles(benchmark::State& state) {
  Board board;
  LevelPtr level = EightByEight(), tiny = EightByEight(1);
  tiny->words = {"A"};
  board.LayOut(level);
  if (std::string missing = Missing(level); !missing.empty()) bench::Fail(state, missing);
  for (auto _ : state) {
    state.PauseTiming();
    board.LayOut(tiny);  // leaves one tile, so the 8x8 board makes 63 anew
    state.ResumeTiming();
    board.LayOut(level);
  }
}
BENCHMARK(BM_OrganizeBoard8x8WithNewTiles)->Unit(benchmark::kMillisecond);

}  // namespace

LEXICARTA_BENCHMARK_MAIN()
