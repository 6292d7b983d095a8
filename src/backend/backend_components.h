// Registers the component kinds of the cloud client (DatabaseManager), so scene files can name them.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterBackendComponents(engine::ComponentRegistry& registry);

}  // namespace lex
