// A check of a rules document before it is deployed: that it parses (problems named with
// their line and column), and that a table of cases kept beside it comes out as written.
// A case is a read or a write by someone, on data given with the table, and the answer
// expected: {"data":{...}, "cases":[{"name":"...", "auth":{"uid":"u1"}, "write":"/Users/u1",
// "value":{...}, "allow":true}, ...]} (see docs/backend-protocol.md).
#pragma once

#include <ostream>
#include <string>

namespace server {

struct RulesCheck {
  bool parsed = false;    // the rules (and the table, when given) could be read
  int cases = 0;
  int failed = 0;
};

// Writes one line per problem to `out`, each starting with `rulesName` or `casesName` and the
// place. `casesText` empty: no table.
RulesCheck CheckRules(const std::string& rulesName, const std::string& rulesText, const std::string& casesName,
                      const std::string& casesText, std::ostream& out);

}  // namespace server
