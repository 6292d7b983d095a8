#include "app/game_components.h"
#include "ui/ui_components.h"

namespace lex {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterAppComponents(registry);
  RegisterUiComponents(registry);
}

}  // namespace lex
