#pragma once
// Registers the board's component kinds, so scene and template files can name them.
namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterPuzzleComponents(engine::ComponentRegistry& registry);

}  // namespace lex
