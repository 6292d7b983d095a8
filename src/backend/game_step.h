// Steps of the static services (saving the player, cloud lookups) run for the life of the
// runtime, as steps started on the game's persistent main component do.
#pragma once

#include "engine/step.h"

namespace lex {

// Starts `step` on the current runtime; false (and the step is dropped) when there is none.
bool StartGameStep(engine::Step step);

}  // namespace lex
