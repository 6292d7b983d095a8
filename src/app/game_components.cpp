#include "app/game_components.h"
#include "ui/ui_components.h"

#include "puzzle/puzzle_components.h"

namespace lex {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterAppComponents(registry);
  RegisterUiComponents(registry);
  RegisterPuzzleComponents(registry);
}

}  // namespace lex
