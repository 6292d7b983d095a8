// Collects the runtime's log lines while it lives, so tests can look for a line.
#pragma once

#include <string>
#include <vector>

#include "engine/log.h"

namespace testing_support {

class LogCapture {
 public:
  LogCapture() {
    engine::SetLogSink([this](engine::LogLevel, std::string_view tag, std::string_view message) {
      lines.push_back(std::string(tag) + ": " + std::string(message));
    });
  }
  ~LogCapture() { engine::SetLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;

  bool Contains(const std::string& text) const {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> lines;
};

}  // namespace testing_support
