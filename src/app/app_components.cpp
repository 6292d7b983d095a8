#include "app/game_components.h"

#include "engine/component_registry.h"

namespace lex {

void RegisterAppComponents(engine::ComponentRegistry&) {}

}  // namespace lex
