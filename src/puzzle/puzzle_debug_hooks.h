#pragma once
// Debug hooks of the board, for scripts that play levels headless (`call NAME ARGS` in debug mode):
//   load_level map|daily|vip N   opens level N (one-based) of that list on the board, once the
//                                level content is in
//   create_player NAME COINS [LEVEL]  a local player record with that name and coins, on map
//                                level LEVEL (one-based, default 1)
//   trace_answer                 traces the first unfound answer over its tiles with the pointer
#include "engine/ref.h"
#include "engine/step.h"

namespace lex {

class LevelController;

void RegisterPuzzleDebugHooks();

// Waits for the level content, starting its download when nothing has; without the start-up
// the remote values never come, and after a while the edition's bundle as the build packed it
// for the embedded server is read instead.
engine::Step LoadLevelContentIE(engine::Ref<LevelController> levels);

}  // namespace lex
