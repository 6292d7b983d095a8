// Registers the component kinds of the offers code (AdsController, StoreDialog), so scene files can
// name them.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterOffersComponents(engine::ComponentRegistry& registry);

}  // namespace lex
