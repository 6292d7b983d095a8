// The SQLite store: one file in WAL mode, one writer connection behind a lock and a pool of
// reader connections that read concurrently with it.
#pragma once

#include <memory>
#include <string>

#include "server/db/store.h"

namespace server {

// `sync` is "normal" (survives a crash of the process) or "full" (also a loss of power).
std::unique_ptr<Store> OpenSqliteStore(const std::string& file, const std::string& sync);

}  // namespace server
