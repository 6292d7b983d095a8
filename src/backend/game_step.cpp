/*
 * Hands a step over to the current runtime's Steps(), or logs an error and returns false without a
 * runtime.
 */
#include "backend/game_step.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace lex {

bool StartGameStep(engine::Step step) {
  engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) {
    engine::LogError("game", "no runtime to run a step on");
    return false;
  }
  runtime->Steps().Start(nullptr, std::move(step));
  return true;
}

}  // namespace lex
