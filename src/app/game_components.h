// Registers every game component kind, so scene and template files can name them.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterGameComponents(engine::ComponentRegistry& registry);

// Each subsystem registers its own kinds (defined next to them).
void RegisterAppComponents(engine::ComponentRegistry& registry);

}  // namespace lex
