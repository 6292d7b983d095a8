#include "app/game_components.h"

#include "puzzle/puzzle_components.h"

namespace lex {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterAppComponents(registry);
  RegisterPuzzleComponents(registry);
}

}  // namespace lex
