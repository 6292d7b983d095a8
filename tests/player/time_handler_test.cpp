/*
 * Tests the clock that waiting periods rely on: TimeHandler asks the server once and afterwards
 * adds the time elapsed on the runtime's own clock. Answers arrive through callbacks some frames
 * later, so AskTime and Gate step the game until one comes or ten frames have passed. A failed
 * request gives -1, or "error" from a gate, and is not cached. Gates compare the elapsed time with
 * a limit and report the difference as a span.
 */
#include <gtest/gtest.h>

#include "player/cloud_fixture.h"
#include "player/log_capture.h"

namespace lex {
namespace {

using namespace std::chrono;

class TimeHandlerTest : public testing_support::CloudFixture {
 protected:
  // The start value -2 means "not answered yet" and has to differ from -1, which is a real answer
  // that stands for failure.
  double AskTime() {
    double answer = -2;
    TimeHandler::GetTime([&](double time) {
      answer = time;
      // Taken inside the callback, because the answer belongs to this moment and not to the frame
      // in which the question was asked.
      answeredAt = game.runtime.RealtimeSinceStartup();
    });
    for (int i = 0; i < 10 && answer == -2; ++i) game.Frames(1);
    return answer;
  }
  // The verdict is a text, "true", "false" or "error"; "none" is this helper's own mark for no
  // callback so far.
  std::pair<std::string, std::optional<TimeSpan>> Gate(double oldTime, const std::string& type, double limit) {
    std::pair<std::string, std::optional<TimeSpan>> verdict{"none", std::nullopt};
    timeHandler->HasTimePassed(oldTime, type, limit, [&](const std::string& v, std::optional<TimeSpan> span) {
      verdict = {v, span};
    });
    for (int i = 0; i < 10 && verdict.first == "none"; ++i) game.Frames(1);
    return verdict;
  }
  double answeredAt = 0;
};

TEST_F(TimeHandlerTest, AfterTheFirstAnswerTimeIsExtrapolatedWithTheMonotonicClock) {
  const double first = AskTime();
  const double firstAt = answeredAt;
  EXPECT_EQ(first, backend->timeMs);
  const std::size_t requests = backend->requests.size();
  backend->timeMs += 1e9;  // the server, and any device clock, no longer matter
  game.Seconds(2.5);
  const double later = AskTime();
  // Both sides are in milliseconds, measured between the two callbacks. Using the 2.5 seconds
  // alone would miss the frames spent waiting.
  EXPECT_NEAR(later - first, (answeredAt - firstAt) * 1000, 0.01);
  EXPECT_GE(later - first, 2500);
  EXPECT_EQ(backend->requests.size(), requests);
}

// A cached failure would keep every later gate shut, so the question after the server returns must
// get its real time.
TEST_F(TimeHandlerTest, WithoutAnAnswerNothingIsCachedAndTheNextQuestionAsksAgain) {
  backend->timeAvailable = false;
  testing_support::LogCapture log;
  EXPECT_EQ(AskTime(), -1);
  EXPECT_TRUE(log.Contains("Error: "));
  EXPECT_EQ(Gate(0, "minutes", 3).first, "error");
  backend->timeAvailable = true;
  EXPECT_EQ(AskTime(), backend->timeMs);
}

// The whole text has to be a number: "12abc" is refused and not read as 12.
TEST_F(TimeHandlerTest, AnAnswerThatIsNotANumberCountsAsNoAnswer) {
  for (const char* body : {"", "soon", "12abc"}) {
    platform::HttpResponse response;
    response.status = 200;
    response.body = body;
    backend->overrides["/app/api/time"].push_back(response);
    EXPECT_EQ(AskTime(), -1) << body;
  }
}

TEST_F(TimeHandlerTest, WaitingGatesOpenAtTheLimitAndReportTheTimeLeft) {
  const double now = backend->timeMs;
  // Two and a half minutes of three have passed, so the span is 2:30 - 3:00 = -30 seconds.
  // Negative means time still to wait.
  auto [closed, left] = Gate(now - duration<double, std::milli>(minutes(2) + seconds(30)).count(), "minutes", 3);
  EXPECT_EQ(closed, "false");
  ASSERT_TRUE(left);
  EXPECT_NEAR(*left / seconds(1), -30, 1e-6);

  // Exactly at the limit the gate is open, in minutes as in seconds.
  EXPECT_EQ(Gate(now - 3 * 60000.0, "minutes", 3).first, "true");
  EXPECT_EQ(Gate(now - 90 * 1000.0, "seconds", 90).first, "true");
  EXPECT_EQ(Gate(0, "hours", 48).first, "true");

  // The limit 48.9 counts as 48, and 47.5 - 48 is half an hour short. With the fraction the wait
  // would be 84 minutes.
  auto [hours, hoursLeft] = Gate(now - 47.5 * 3600000.0, "hours", 48.9);
  EXPECT_EQ(hours, "false");
  EXPECT_NEAR(*hoursLeft / minutes(1), -30, 1e-6);  // the whole part of the limit counts
}

// Minus 49 hours is minus 2 days and minus 1 hour. Rounding down would give minus 3 days and a
// positive rest, which would read wrongly as time left.
TEST(TimeSpanSplit, PartsAreTruncatedTowardZero) {
  TimeSpanParts parts = SplitSpan(-(hours(49) + minutes(5) + seconds(9) + milliseconds(700)));
  EXPECT_EQ(parts.days, -2);
  EXPECT_EQ(parts.hours, -1);
  EXPECT_EQ(parts.minutes, -5);
  EXPECT_EQ(parts.seconds, -9);
}

}  // namespace
}  // namespace lex
