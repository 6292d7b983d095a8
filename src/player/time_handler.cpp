/*
 * Supplies the server's time in milliseconds and measures how long ago a moment was. A successful
 * answer is kept with the monotonic clock's reading, and later calls add the time elapsed since
 * instead of asking again. TimePassed and HasTimePassed build on GetTimeIE. Results arrive through
 * callbacks, where -1 stands for a time that could not be had.
 */
#include "player/time_handler.h"

#include <charconv>
#include <cmath>

#include "backend/database_manager.h"
#include "engine/log.h"
#include "platform/settings.h"
#include "platform/web_requests.h"

namespace lex {

// Days are not wrapped, the smaller parts are: 90061 s gives 1 day, 1 hour, 1 minute and 1 second.
// A negative span gives negative parts, so -3661 s becomes 0, -1, -1 and -1.
TimeSpanParts SplitSpan(TimeSpan span) {
  using namespace std::chrono;
  const auto whole = duration_cast<seconds>(span);  // truncates toward zero
  TimeSpanParts parts;
  parts.days = whole.count() / 86400;
  parts.hours = static_cast<int>(whole.count() / 3600 % 24);
  parts.minutes = static_cast<int>(whole.count() / 60 % 60);
  parts.seconds = static_cast<int>(whole.count() % 60);
  return parts;
}

void TimeHandler::Awake() {
  // An instance that does not get registered stops here, before timeURL is set.
  if (!RegisterInstance(this)) return;
  std::string host = platform::Settings::Current().String("functionsUrl", DatabaseManager::GetDatabaseURL());
  timeURL = host + "/app/api/time";
}

float TimeHandler::MonotonicNow() {
  engine::Runtime* runtime = engine::Runtime::Current();
  return runtime ? static_cast<float>(runtime->RealtimeSinceStartup()) : 0.0f;
}

namespace {
std::optional<double> ParseTime(const std::string& body) {
  const char* begin = body.data();
  const char* end = begin + body.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  double value = 0;
  auto [last, ec] = std::from_chars(begin, end, value);
  // The whole trimmed body must be one finite number, so an error page or "nan" sent with a good
  // status is refused.
  if (begin == end || ec != std::errc() || last != end || !std::isfinite(value)) return std::nullopt;
  return value;
}
}  // namespace

engine::Step TimeHandler::GetTimeIE(std::function<void(double)> callback) {
  if (lastSavedTime != -1 && timeFromDB != -1) {
    // With 1000000 ms received at second 10, a call at second 12.5 answers 1000000 + 2500 =
    // 1002500.
    const float elapsed = MonotonicNow() - lastSavedTime;
    callback(timeFromDB + static_cast<double>(elapsed * 1000.0f));
    co_return;
  }
  platform::HttpRequest request;
  request.url = timeURL;
  platform::HttpResponse response = co_await platform::Web::Get().Send(request);
  if (!response.error.empty() || !response.Ok()) {
    engine::LogError("time",
                     "Error: " + (response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error));
    // The kept time stays unset after a failure, so the next call asks the server again.
    callback(-1);
    co_return;
  }
  std::optional<double> time = ParseTime(response.body);
  if (!time) {
    callback(-1);
    co_return;
  }
  // Both fields are set before the callback runs, so a request for the time made inside it is
  // answered from them.
  timeFromDB = *time;
  lastSavedTime = MonotonicNow();
  callback(*time);
}

void TimeHandler::GetTime(std::function<void(double)> callback) {
  if (!instance) {
    engine::LogError("time", "no TimeHandler in the scene");
    callback(-1);
    return;
  }
  instance->StartCoroutine(instance->GetTimeIE(std::move(callback)));
}

void TimeHandler::TimePassed(ServerDate oldTime, std::function<void(std::optional<TimeSpan>)> callback) {
  StartCoroutine(GetTimeIE([oldTime, callback = std::move(callback)](double time) {
    if (time == -1)
      callback(std::nullopt);
    else
      callback(GetDateFromUTC(time) - oldTime);
  }));
}

void TimeHandler::HasTimePassed(double oldTime, const std::string& timeType, double timeLimit,
                                std::function<void(const std::string&, std::optional<TimeSpan>)> callback) {
  TimePassed(GetDateFromUTC(oldTime),
             [timeType, timeLimit, callback = std::move(callback)](std::optional<TimeSpan> span) {
               if (!span) {
                 callback("error", std::nullopt);
                 return;
               }
               using namespace std::chrono;
               // A timeType other than "minutes" or "seconds" is measured in hours.
               const TimeSpan unit = timeType == "minutes"   ? TimeSpan(minutes(1))
                                     : timeType == "seconds" ? TimeSpan(seconds(1))
                                                             : TimeSpan(hours(1));
               const double measure = *span / unit;
               if (measure != -1 && measure >= timeLimit) {
                 callback("true", span);
                 return;
               }
               const bool knownUnit = timeType == "hours" || timeType == "minutes" || timeType == "seconds";
               const double wholeLimit = std::trunc(timeLimit);
               // For a known unit the caller gets the span less the limit, negative while time is
               // left: 20 hours against a limit of 24 gives -4 hours. An unknown unit gets the
               // plain elapsed span.
               callback("false", knownUnit ? *span - unit * wholeLimit : *span);
             });
}

}  // namespace lex
