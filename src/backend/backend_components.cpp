/*
 * Makes DatabaseManager creatable by its name through the component registry passed in by the
 * caller.
 */
#include "backend/backend_components.h"

#include "backend/database_manager.h"
#include "engine/component_registry.h"

namespace lex {

void RegisterBackendComponents(engine::ComponentRegistry& registry) {
  registry.Register<DatabaseManager>("DatabaseManager");
}

}  // namespace lex
