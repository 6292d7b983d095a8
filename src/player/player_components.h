// Registers the component kinds of the player code (TimeHandler), so scene files can name
// them.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterPlayerComponents(engine::ComponentRegistry& registry);

}  // namespace lex
