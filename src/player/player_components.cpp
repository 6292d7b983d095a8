#include "player/player_components.h"

#include "backend/database_manager.h"
#include "engine/component_registry.h"
#include "offers/ads_controller.h"
#include "player/time_handler.h"

namespace lex {

void RegisterPlayerComponents(engine::ComponentRegistry& registry) {
  registry.Register<TimeHandler>("TimeHandler");
  registry.Register<DatabaseManager>("DatabaseManager");
  registry.Register<AdsController>("AdsController");
}

}  // namespace lex
