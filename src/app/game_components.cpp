#include "app/game_components.h"

#include "player/player_components.h"
#include "puzzle/puzzle_components.h"
#include "ui/ui_components.h"

namespace lex {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterAppComponents(registry);
  RegisterUiComponents(registry);
  RegisterPlayerComponents(registry);
  RegisterPuzzleComponents(registry);
}

}  // namespace lex
