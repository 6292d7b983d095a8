// A throw-away PostgreSQL cluster for the tests, shared by the test processes of one run:
// the first test that needs it runs initdb and pg_ctl in /tmp (as the postgres user when the
// tests run as root); a keeper stops and deletes the cluster once no test has used it for a
// while. Each caller gets a fresh database of its own. Tests that stop their database make a
// server of their own.
#pragma once

#include <string>

namespace server::testing {

// A connection string for a new, empty database; "" with *error when PostgreSQL cannot start.
std::string NewPostgresDatabase(std::string* error);

// A PostgreSQL server of one test alone, which the test may stop (as in a crash) and start
// again with the same data and port. Deleted with the object.
class PrivatePostgres {
 public:
  PrivatePostgres();  // runs initdb and starts the server; Ok() tells whether it did
  ~PrivatePostgres();
  bool Ok() const { return port_ != 0; }
  const std::string& Error() const { return error_; }
  std::string Connection() const;  // to its postgres database, as the superuser
  bool Stop();                     // at once, as a crash would
  bool Start();
  bool Sql(const std::string& statement);  // false with Error() when it fails

 private:
  std::string dir_;
  int port_ = 0;
  std::string error_;
};

}  // namespace server::testing
