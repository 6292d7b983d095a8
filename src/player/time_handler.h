// TimeHandler: server time for every waiting gate. The time endpoint is asked once per process;
// later questions are answered by extrapolating the first answer with the monotonic clock, so
// the device clock never matters. Server times are milliseconds since 1970-01-01 00:00 UTC.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "ui/game_behaviour.h"
#include "engine/step.h"

namespace lex {

// A span of time and a moment in server time, both counted in milliseconds.
using TimeSpan = std::chrono::duration<double, std::milli>;
using ServerDate = std::chrono::time_point<std::chrono::system_clock, TimeSpan>;

// The whole days, hours, minutes and seconds of a span, each truncated toward zero (a negative
// span has negative parts).
struct TimeSpanParts {
  long long days = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};
TimeSpanParts SplitSpan(TimeSpan span);

class TimeHandler : public engine::ComponentOf<TimeHandler, GameBehaviour>, public SingleInstance<TimeHandler> {
 public:
  std::string KindName() const override { return "TimeHandler"; }
  void Awake() override;

  // Reports the server time now, or -1 when none could be obtained.
  engine::Step GetTimeIE(std::function<void(double)> callback);
  // GetTimeIE run on the single instance; -1 at once when there is none.
  static void GetTime(std::function<void(double)> callback);

  static ServerDate GetDateFromUTC(double onlineTime) { return ServerDate(TimeSpan(onlineTime)); }
  // The span from `oldTime` to the server time now; nothing when no time could be obtained.
  void TimePassed(ServerDate oldTime, std::function<void(std::optional<TimeSpan>)> callback);
  // Whether `timeLimit` units ("minutes", "seconds", otherwise hours) have passed since the
  // server time `oldTime`: "true" with the span; "false" with the span less the whole limit
  // (negative: its size is the time still to wait); "error" without a span.
  void HasTimePassed(double oldTime, const std::string& timeType, double timeLimit,
                     std::function<void(const std::string&, std::optional<TimeSpan>)> callback);

  // The time endpoint: "/app/api/time" on the functions host (setting "functionsUrl", else
  // the database address).
  std::string timeURL;
  double timeFromDB = -1;
  float lastSavedTime = -1;

 private:
  static float MonotonicNow();
};

}  // namespace lex
