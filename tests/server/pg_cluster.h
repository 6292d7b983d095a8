// A throw-away PostgreSQL cluster for the tests, shared by the test processes of one run:
// the first test that needs it runs initdb and pg_ctl in /tmp (as the postgres user when the
// tests run as root); a keeper stops and deletes the cluster once no test has used it for a
// while. Each caller gets a fresh database of its own.
#pragma once

#include <string>

namespace server::testing {

// A connection string for a new, empty database; "" with *error when PostgreSQL cannot start.
std::string NewPostgresDatabase(std::string* error);

}  // namespace server::testing
