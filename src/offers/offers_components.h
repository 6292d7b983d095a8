// Registers the component kinds of the adverts code (AdsController), so scene files can name them.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterOffersComponents(engine::ComponentRegistry& registry);

}  // namespace lex
