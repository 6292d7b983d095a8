// The server's log: one line per event on standard error, tagged by subsystem
// ("lexicarta-server [http] ..."). Secrets and request bodies never go into it.
#pragma once

#include <string>

namespace server {

void LogLine(const char* tag, const std::string& message);

}  // namespace server
