#include "app/game_components.h"

namespace lex {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterAppComponents(registry);
}

}  // namespace lex
