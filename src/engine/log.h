// The runtime's log: tagged lines to standard error, with a capture hook for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Debug lines are dropped unless debug logging is on (the game's debug mode turns it on).
void Log(LogLevel level, std::string_view tag, std::string_view message);
void SetDebugLogging(bool on);
bool DebugLogging();
inline void LogDebug(std::string_view tag, std::string_view message) { Log(LogLevel::Debug, tag, message); }
inline void LogInfo(std::string_view tag, std::string_view message) { Log(LogLevel::Info, tag, message); }
inline void LogWarning(std::string_view tag, std::string_view message) { Log(LogLevel::Warning, tag, message); }
inline void LogError(std::string_view tag, std::string_view message) { Log(LogLevel::Error, tag, message); }

// Receives every line instead of standard error while installed; pass nullptr to restore.
using LogSink = std::function<void(LogLevel, std::string_view tag, std::string_view message)>;
void SetLogSink(LogSink sink);

}  // namespace engine
