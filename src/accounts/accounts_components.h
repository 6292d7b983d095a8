#pragma once
// Registers the sign-in's component kinds, so scene and template files can name them.
namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterAccountsComponents(engine::ComponentRegistry& registry);

}  // namespace lex
