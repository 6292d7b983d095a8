// Registers the component kinds of the social code (DynamicLinkController, LeaderboardDialog),
// so scene files can name them.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterSocialComponents(engine::ComponentRegistry& registry);

}  // namespace lex
