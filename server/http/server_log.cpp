/*
 * Writes each message under one lock and flushes it, so lines from different threads don't mix.
 */
#include "server/http/server_log.h"

#include <cstdio>
#include <mutex>

namespace server {

void LogLine(const char* tag, const std::string& message) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::fprintf(stderr, "lexicarta-server [%s] %s\n", tag, message.c_str());
  std::fflush(stderr);
}

}  // namespace server
