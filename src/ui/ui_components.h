// Registers the presentation layer's component kinds (dialogs, HUD, animations, localization)
// and the readers of their scene fields.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterUiComponents(engine::ComponentRegistry& registry);

}  // namespace lex
