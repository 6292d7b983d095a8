// The lexicarta-server command line: "serve" runs a server until it is told to stop, "admin"
// carries out operator tasks against a running server, "check-rules" checks a rules file and
// its table of cases, "print-default-rules" shows the rules in force without a rules file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace server {

// Exit codes: 0 done, 1 the server refused, 2 bad usage or a server that cannot start.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Exit codes: 0 the rules parse and every case came out as written, 1 a case did not, 2 the
// rules or the table cannot be read.
int RunCheckRules(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunPrintDefaultRules(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace server
