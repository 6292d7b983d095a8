#include "screens/bench_scenes.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "desktop/desktop_app.h"
#include "desktop/script_runner.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "platform/debug_hooks.h"
#include "puzzle/level_controller.h"

namespace bench {

namespace {

// The sign-in screen, once the studio intro has gone.
const char* kSignIn = R"(
until AuthCanvas active 15
until IntroCanvas/intro missing 10
wait 1.5
expect AuthCanvas active
)";

// The fortune area while the wheel turns: a player with spins opens it and spins; the set-up
// ends once the gates have opened and the wheel runs (it turns for about five and a half
// seconds, then the prize bursts out and drops into the piggy bank).
const char* kFortuneSpin = R"(
until AuthCanvas active 15
until IntroCanvas/intro missing 10
call create_player Tester 1200 60
call fortune_record 3 1200 5
call open_screen FortuneArea
until FortuneArea/wheel_group active 5
wait 1
tap FortuneArea/wheel_group/spin_button
wait 3.2
expect FortuneArea/wheel_group/spin_vfx active
)";

// The map over the middle of the first island for a player on level 12, once it is built and the
// camera has come to the player's node.
const char* kMap = R"(
until AuthCanvas active 15
until IntroCanvas/intro missing 10
call create_player Tester 100 12
call show_map
until Maps/map/united_kingdom/levels/node_12/sparkle active 20
wait 3
expect Maps active
)";

// A finger on the map, moved up and down over a third of the screen every two seconds, so the
// camera follows it on every frame (it starts on the screen's centre, pressed by the set-up).
void DragTheMap(desktop::DesktopApp& app, int frame) {
  engine::Runtime& runtime = app.GameRuntime();
  const engine::Vec2 screen = runtime.ScreenSize();
  const float swing = static_cast<float>(std::sin(frame * 2 * 3.14159265 / 120)) * screen.y / 6;
  runtime.Input().PointerMove({screen.x / 2, screen.y / 2 + swing});
}

// A level on the board, once the level content has come and the start banner has gone (it
// stays six seconds).
std::string BoardScript(const std::string& level, const std::string& extra = "") {
  return R"(
until AuthCanvas active 15
until IntroCanvas/intro missing 10
call create_player Tester 100 41
call load_level )" + level + R"(
until BoardCanvas/board/BoardSafe/board_container/letters_container active 20
until DialogCanvas/loading_dialog missing 10
)" + extra + R"(
wait 7
expect BoardCanvas/board active
)";
}

std::function<std::string(desktop::DesktopApp&)> Script(std::string text, std::string name) {
  return [text = std::move(text), name = std::move(name)](desktop::DesktopApp& app) {
    desktop::ScriptRunner runner(app, name);
    return runner.Run(text);
  };
}

BenchScene Board(std::string name, std::string shows, std::string language, const std::string& level, bool settles = true) {
  return {name, std::move(shows), std::move(language), Script(BoardScript(level), name), settles};
}

// Opens the largest shipped word search of the map widened to SIZE x SIZE: the extra cells take
// letters of the alphabet in a fixed order, the answers stay where they were.
std::string WideWordSearchHook(const std::vector<std::string>& arguments) {
  int size = 0;
  if (arguments.size() != 1 || std::from_chars(arguments[0].data(), arguments[0].data() + arguments[0].size(), size).ec != std::errc() ||
      size < 2 || size > 12)
    return "wide_word_search takes a grid size from 2 to 12";
  lex::LevelController* levels = lex::LevelController::instance.get();
  if (!levels || levels->levels.empty()) return "the level catalogue has not loaded";
  lex::LevelPtr widest;
  for (const lex::LevelPtr& level : levels->levels)
    if (level->levelType == lex::LevelType::WordSearch &&
        (!widest || level->lettersMatrix.Columns() > widest->lettersMatrix.Columns()))
      widest = level;
  if (!widest) return "the map has no word search";
  auto wide = std::make_shared<lex::Level>(*widest);
  const lex::LettersMatrix& source = widest->lettersMatrix;
  if (source.Columns() > size || source.Rows() > size) return "the widest word search is already wider";
  lex::LettersMatrix grid(size, size);
  const std::vector<std::string>& alphabet = wide->isEnglish ? wide->enLetters : wide->hebLetters;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      grid(x, y) = source.Contains({x, y}) ? source(x, y) : alphabet[static_cast<size_t>(x * 7 + y * 3) % alphabet.size()];
  wide->lettersMatrix = grid;
  wide->name += "_wide";
  levels->LoadLevel(wide, false);
  return "";
}

}  // namespace

void RegisterBenchHooks() { platform::DebugHooks::Register("wide_word_search", WideWordSearchHook); }

const std::vector<BenchScene>& BenchScenes() {
  static const std::vector<BenchScene> scenes = {
      {"sign-in", "the sign-in screen after the studio intro", "he", Script(kSignIn, "sign-in")},
      Board("proverb-gold", "the board of map level 24: a gold 4x4 Hebrew proverb", "he", "map 24"),
      Board("related", "the board of map level 22: related words on a 5x5 grid", "he", "map 22"),
      Board("riddle", "the board of map level 28: a riddle on a 6x6 grid", "he", "map 28"),
      Board("general-timed", "the board of map level 25: a timed general-knowledge question, 6x6, its timer running",
            "he", "map 25", false),
      Board("word-search-8", "the board of map level 36: an 8x8 word search with its six pictures", "he", "map 36"),
      {"word-search-10", "a 10x10 word search (map level 36 widened) with its six pictures", "he",
       Script(BoardScript("map 36", "call wide_word_search 10\nwait 1\nuntil DialogCanvas/loading_dialog missing 10"),
              "word-search-10")},
      Board("word-search-gold", "the board of map level 8: a gold 5x5 word search", "he", "map 8"),
      Board("vip-en", "the board of VIP level 4 of the English edition: an 8x8 word search", "en", "vip 4"),
      {"fortune-spin", "the fortune area: the wheel turning behind the open gates, the piggy bank below", "he",
       Script(kFortuneSpin, "fortune-spin"), false},
      {"map", "the world map over the first island, a player on level 12 (the sea and the clouds move)", "he",
       Script(kMap, "map"), false},
      {"map-drag", "the world map while a finger drags it up and down, the camera following every frame", "he",
       Script(std::string(kMap) + "press 540 960\n", "map-drag"), false, DragTheMap},
      {"dialog", "a general dialog (quit the game?) over the board of map level 24", "he",
       Script(BoardScript("map 24") + "call show_dialog general\nwait 2\nexpect DialogCanvas/general_dialog active\n",
              "dialog")},
  };
  return scenes;
}

const BenchScene& BenchSceneNamed(const std::string& name) {
  for (const BenchScene& scene : BenchScenes())
    if (scene.name == name) return scene;
  throw std::logic_error("no benchmark scene " + name);
}

}  // namespace bench
