// Registers the fortune area's component kinds and the readers of their scene fields, and its
// debug hook ("fortune_record SPINS PIGGY_COINS [USED] [broken]" sets the fortune record).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace lex {

void RegisterFortuneComponents(engine::ComponentRegistry& registry);

}  // namespace lex
