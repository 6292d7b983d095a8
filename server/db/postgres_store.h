// The PostgreSQL store: a pool of connections, writers ordered by advisory locks, and
// LISTEN/NOTIFY so that every process sharing the database hears of each change.
#pragma once

#include <memory>
#include <string>

#include "server/db/store.h"

namespace server {

std::unique_ptr<Store> OpenPostgresStore(const std::string& connection, int poolSize);

}  // namespace server
