/*
 * Lets a script drive the board by name: open a level, set up a player, or trace tiles. Every hook
 * checks its arguments first and returns an empty string when accepted, or a message saying why
 * not. Opening a level is asynchronous: the hook only starts a coroutine, which waits for content,
 * falls back to the packed bundle, picks the level and loads it. Tracing turns grid cells into
 * screen points and feeds them to the input router, so answers take the same path as real touches.
 * The tracing hooks read the static board state of LetterController, so a level must be open
 * before they are of use.
 */
#include "puzzle/puzzle_debug_hooks.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/common_data.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/world/camera.h"
#include "platform/debug_hooks.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_bundle.h"
#include "puzzle/level_controller.h"
#include "engine/resources.h"

namespace lex {

namespace {

using Arguments = std::vector<std::string>;

// The whole text must be a number: "12" passes, while "12x", "+5", an empty string and a value too
// large for int fail. With "12x" `out` has already become 12, so callers must go by the return
// value.
bool ParseInt(const std::string& text, int& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// Creates a record only when none is present, so a player set up earlier by create_player is kept.
DBUser& EnsurePlayer() {
  if (!CommonData::dbUser) CommonData::dbUser = std::make_shared<DBUser>("tester");
  return *CommonData::dbUser;
}

// Without a download (offline, no backend), the edition's bundle as the build packed it for the
// embedded server.
engine::Step LoadPackedBundleIE(engine::Ref<LevelController> levels) {
  engine::Runtime* runtime = engine::Runtime::Current();
  std::string file = runtime ? runtime->Assets().Resolve("server-seed/storage/AssetBundles/" + LevelController::EditionBundleName()) : "";
  std::string error;
  // With no resolved path the bundle is never opened and `error` stays empty, so the message below
  // then ends without a reason.
  std::shared_ptr<LevelBundle> bundle = file.empty() ? nullptr : LevelBundle::Open(file, error);
  if (!bundle) {
    GameBehaviour::Debugy("load_level: no packed level bundle to read " + error);
    co_return;
  }
  GameBehaviour::Debugy("load_level: the levels come from " + file);
  // Ownership of the bundle passes to the controller's coroutine; awaiting it means the caller
  // goes on only after the levels have been read.
  co_await levels->SerializeLevelsBundleIE(std::move(bundle));
}

// Waits for the level content (starting its download when nothing has, for at most a while:
// without the start-up the remote values never come), then opens the level.
engine::Step LoadWhenReadyIE(engine::Ref<LevelController> levels, std::string list, int number) {
  if (!levels->isDoneBundle) levels->StartCoroutine(levels->LoadBundleFromServerIE());
  engine::Runtime* runtime = engine::Runtime::Current();
  // The limit is ten seconds of game time from now. Without a runtime there is no clock, and the
  // wait below ends at once.
  const double giveUpAt = runtime ? runtime->GameTime() + 10 : 0;
  // Capturing `levels` by reference works across frames because the parameter lives in this
  // coroutine's own frame.
  co_await engine::WaitUntil([&levels, runtime, giveUpAt] {
    return !levels || levels->isDoneBundle || !runtime || runtime->GameTime() > giveUpAt;
  });
  // The controller may have been destroyed while this coroutine was suspended, so the reference is
  // tested again after each wait.
  if (!levels) co_return;
  // The packed bundle is read only if no bundle was loaded and the map list is still empty, so
  // content already present is not replaced.
  if (!levels->alreadyLoadedBundle && levels->levels.empty()) co_await LoadPackedBundleIE(levels);
  if (!levels) co_return;
  const std::vector<LevelPtr>& chosen = list == "map" ? levels->levels : list == "daily" ? levels->dailyLevels : levels->vipLevels;
  // The range can be checked only now, because the lists may have been empty when the hook was
  // called.
  if (number < 1 || number > static_cast<int>(chosen.size())) {
    GameBehaviour::Debugy("load_level: there is no " + list + " level " + std::to_string(number));
    co_return;
  }
  DBUser& player = EnsurePlayer();
  // Scripts count from one and the stored numbers from zero: "daily 3" stores 2 and opens
  // chosen[2]. The map position is kept in CommonData, the other two on the player record, which
  // is why a record must exist first.
  if (list == "map") CommonData::currLevelPlaying = number - 1;
  else if (list == "daily") player.SetDailyLevelNum(number - 1);
  else player.SetVIPLevelNum(number - 1);
  levels->LoadLevel(chosen[number - 1], list != "daily");
}

// An empty result means only that loading has started. A number outside the list, such as "map 0",
// is accepted here and reported later in the debug log.
std::string LoadLevelHook(const Arguments& args) {
  int number = 0;
  if (args.size() != 2 || (args[0] != "map" && args[0] != "daily" && args[0] != "vip") || !ParseInt(args[1], number))
    return "load_level takes map, daily or vip and a level number";
  LevelController* levels = LevelController::instance.get();
  if (!levels) return "there is no level catalogue";
  levels->StartCoroutine(LoadWhenReadyIE(levels, args[0], number));
  return "";
}

std::string CreatePlayerHook(const Arguments& args) {
  int coins = 0, level = 1;
  if (args.size() < 2 || args.size() > 3 || !ParseInt(args[1], coins) || coins < 0 ||
      (args.size() == 3 && (!ParseInt(args[2], level) || level < 1)))
    return "create_player takes a name, a number of coins and optionally a level";
  auto player = std::make_shared<DBUser>(args[0]);
  player->SetCurrentLevel(level - 1);
  // The new record replaces any current one, and must be in place before SetCoins, which is not
  // told whose coins to set.
  CommonData::dbUser = std::move(player);
  PlayerAPI::SetCoins(static_cast<float>(coins));  // saved, and shown on the coin counter
  return "";
}

// Presses on the first tile, slides over the others and lets go, as a finger would; the events
// reach the game at the next frame.
std::string TraceTiles(const std::vector<GridPos>& cells) {
  engine::Runtime* runtime = engine::Runtime::Current();
  engine::Camera* camera = runtime ? runtime->MainCamera() : nullptr;
  if (!camera || cells.empty()) return "there is nothing to trace";
  std::vector<engine::Vec2> points;
  for (GridPos cell : cells) {
    // All points are collected before the first event is sent, so a missing tile leaves no
    // half-finished press behind.
    engine::SceneObject* tile = LetterController::boardLetters.At(cell);
    if (!tile) return "a tile to trace is missing";
    points.push_back(camera->WorldToScreenPoint(tile->Position(), runtime->ScreenSize()));
  }
  engine::InputRouter& input = runtime->Input();
  input.PointerDown(points.front());
  for (size_t i = 1; i < points.size(); ++i) input.PointerMove(points[i]);
  input.PointerUp(points.back());
  return "";
}

// "trace_answer": the first unfound answer along its first placement; "trace_answer all":
// every unfound answer, one after another (a word listed twice along its second placement).
std::string TraceAnswerHook(const Arguments& args) {
  const bool all = args.size() == 1 && args[0] == "all";
  if (!args.empty() && !all) return "trace_answer takes nothing, or \"all\"";
  if (all && BoardUI::instance && LetterController::boardWords.empty()) return "";  // all found already
  if (!BoardUI::instance || LetterController::boardWords.empty()) return "no answer is left on the board";
  // A copy, so that cutting it down to one word leaves the board's own list untouched.
  std::vector<std::string> words = LetterController::boardWords;
  if (!all) words.resize(1);
  std::map<std::string, size_t> traced;
  for (const std::string& word : words) {
    std::vector<std::vector<GridPos>> placements = LetterController::GetWordIndexes(word);
    // Counts earlier traces of the same word: if it is listed twice, the first pass takes
    // placement 0 and the second placement 1. The clamp below falls back to the last placement
    // when there are fewer placements than listings.
    size_t which = traced[word]++;
    if (placements.empty()) return "the answer " + word + " has no placement";
    if (std::string error = TraceTiles(placements[std::min(which, placements.size() - 1)]); !error.empty()) return error;
  }
  return "";
}

// A tap on one playable tile: a release after a single tile is a wrong answer.
std::string TraceWrongHook(const Arguments& args) {
  if (!args.empty()) return "trace_wrong takes no arguments";
  for (engine::SceneObject* tile : LetterController::boardLetters.All()) {
    engine::SceneObject* area = tile ? tile->Find("letterData/interactableArea") : nullptr;
    const Letter* letter = Letter::OfTile(tile);
    const auto& marked = LetterController::markedPositions;
    // Skips empty cells, tiles whose interactable area is absent or inactive, and positions
    // already marked; the first tile that remains is tapped.
    if (!area || !area->ActiveSelf() || !letter ||
        std::find(marked.begin(), marked.end(), letter->letterPos) != marked.end())
      continue;
    return TraceTiles({letter->letterPos});
  }
  return "no tile is left to tap";
}

}  // namespace

// These strings are the names scripts call, so they must stay in step with the scripts.
void RegisterPuzzleDebugHooks() {
  platform::DebugHooks::Register("load_level", LoadLevelHook);
  platform::DebugHooks::Register("create_player", CreatePlayerHook);
  platform::DebugHooks::Register("trace_answer", TraceAnswerHook);
  platform::DebugHooks::Register("trace_wrong", TraceWrongHook);
}

}  // namespace lex
