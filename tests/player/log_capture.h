// Collects the runtime's log lines while it lives, so tests can look for a line.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

namespace testing_support {

class LogCapture {
 public:
  LogCapture() {
    engine::SetLogSink([this](engine::LogLevel, std::string_view tag, std::string_view message) {
      std::lock_guard lock(mutex_);  // worker threads log too
      lines.push_back(std::string(tag) + ": " + std::string(message));
    });
  }
  ~LogCapture() { engine::SetLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;

  bool Contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> lines;

 private:
  mutable std::mutex mutex_;
};

}  // namespace testing_support
