#pragma once
// Registers the world map's component kinds, so scene and template files can name them.
namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterMapComponents(engine::ComponentRegistry& registry);

}  // namespace lex
