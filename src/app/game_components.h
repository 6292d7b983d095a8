// Registers every game component kind, so scene and template files can name them, and wires
// the subsystems together: the one place where a lower layer's hooks get the answers of the
// layers above and static listeners start listening.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterGameComponents(engine::ComponentRegistry& registry);

// Each subsystem registers its own kinds (defined next to them).
void RegisterAppComponents(engine::ComponentRegistry& registry);

}  // namespace lex
