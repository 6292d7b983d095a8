/*
 * Sends each log line to one place: the installed sink, or standard error when there is none.
 */
#include "engine/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
std::atomic<bool>& DebugOn() {
  static std::atomic<bool> on{false};
  return on;
}
const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}
}  // namespace

void Log(LogLevel level, std::string_view tag, std::string_view message) {
  if (level == LogLevel::Debug && !DebugOn()) return;
  // The lock stays held while the sink runs, so a sink must not call Log or SetLogSink itself: the
  // mutex is not recursive.
  std::lock_guard lock(SinkMutex());
  if (Sink()) {
    Sink()(level, tag, message);
    return;
  }
  // A string_view need not end in a null character, so each length is passed along.
  std::fprintf(stderr, "[%.*s] %s: %.*s\n", static_cast<int>(tag.size()), tag.data(), LevelName(level),
               static_cast<int>(message.size()), message.data());
}

void SetDebugLogging(bool on) { DebugOn() = on; }
bool DebugLogging() { return DebugOn(); }

void SetLogSink(LogSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

}  // namespace engine
