/*
 * Binds the scene-file name "TimeHandler" to its class; scenes depend on that exact string.
 */
#include "player/player_components.h"

#include "engine/component_registry.h"
#include "player/time_handler.h"

namespace lex {

void RegisterPlayerComponents(engine::ComponentRegistry& registry) { registry.Register<TimeHandler>("TimeHandler"); }

}  // namespace lex
