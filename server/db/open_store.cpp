#include "server/db/postgres_store.h"
#include "server/db/sqlite_store.h"

namespace server {

std::unique_ptr<Store> OpenStore(const std::string& spec, const std::string& sqliteSync, int connections) {
  if (spec.rfind("sqlite:", 0) == 0) return OpenSqliteStore(spec.substr(7), sqliteSync);
  return OpenPostgresStore(spec, connections);
}

}  // namespace server
