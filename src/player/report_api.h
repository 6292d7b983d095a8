// ReportAPI: writes the player's problem report ("Reports" / userId) when reports are on.
#pragma once

#include <functional>
#include <string>

namespace lex {

class ReportAPI {
 public:
  ReportAPI() = delete;

  // Writes a report of `reportText` at the server time `currTime`, then calls `callback`
  // whether it was written or not (but not after a service error, which calls `onFailed`).
  static void SaveOnline(double currTime, const std::string& reportText, std::function<void()> callback,
                         std::function<void()> onFailed = nullptr);
};

}  // namespace lex
