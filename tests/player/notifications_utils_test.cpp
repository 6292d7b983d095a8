/*
 * Checks the rules by which local notifications reach the scheduler: one pending entry per title,
 * a fixed time before a delay, and nothing without either. Each test prepares content, schedules
 * it and reads the result from the fixture's in-memory scheduler, which starts empty for each
 * test.
 */
#include <gtest/gtest.h>

#include "player/cloud_fixture.h"
#include "player/log_capture.h"
#include "player/notifications_utils.h"

namespace lex {
namespace {

using namespace std::chrono;

class NotificationsUtilsTest : public testing_support::CloudFixture {};

TEST_F(NotificationsUtilsTest, ATitleAlreadyPendingIsNotScheduledAgain) {
  platform::NotificationContent weekly =
      NotificationsUtils::PrepareNotificationContent("Come back", "Play", "notifications.words.playreminder");
  NotificationsUtils::ScheduleLocalNotification(weekly, platform::NotificationRepeat::Weekly, std::nullopt, hours(48));
  // Same title with a shorter delay: the call is dropped and does not move the pending entry to
  // one hour.
  NotificationsUtils::ScheduleLocalNotification(weekly, platform::NotificationRepeat::Weekly, std::nullopt, hours(1));
  platform::NotificationContent level =
      NotificationsUtils::PrepareNotificationContent("Level open", "Try again", "notifications.words.levelavailable");
  NotificationsUtils::ScheduleLocalNotification(level, platform::NotificationRepeat::None, std::nullopt, minutes(2));

  const std::vector<platform::PendingNotification>& pending = Scheduler().Pending();
  ASSERT_EQ(pending.size(), 2u);
  // Due times are compared exactly, which works because the delays count from a clock at 0 here:
  // 48 hours give 172800 seconds.
  EXPECT_EQ(pending[0].dueUnixSeconds, 48 * 3600.0);  // the first one keeps its time
  EXPECT_EQ(pending[0].repeat, platform::NotificationRepeat::Weekly);
  EXPECT_EQ(pending[1].dueUnixSeconds, 120.0);

  // Only pending entries block a title, so once they are cancelled the same content can be
  // scheduled again.
  Scheduler().CancelAll();
  NotificationsUtils::ScheduleLocalNotification(weekly, platform::NotificationRepeat::Weekly, std::nullopt, hours(1));
  EXPECT_EQ(Scheduler().Pending().size(), 1u);
}

TEST_F(NotificationsUtilsTest, ASpecificTimeWinsOverADelayAndDoesNotRepeat) {
  platform::NotificationContent content = NotificationsUtils::PrepareNotificationContent("T", "B", "c", "sub");
  EXPECT_EQ(content.subtitle, "sub");
  EXPECT_EQ(NotificationsUtils::PrepareNotificationContent("T", "B", "c").subtitle, "");
  // The date is given in milliseconds and the due time is in seconds, so 5000 becomes 5; the
  // one-hour delay would have given 3600. The weekly repeat passed here is replaced by None.
  NotificationsUtils::ScheduleLocalNotification(content, platform::NotificationRepeat::Weekly,
                                                TimeHandler::GetDateFromUTC(5000.0), hours(1));
  ASSERT_EQ(Scheduler().Pending().size(), 1u);
  EXPECT_EQ(Scheduler().Pending()[0].dueUnixSeconds, 5.0);
  EXPECT_EQ(Scheduler().Pending()[0].repeat, platform::NotificationRepeat::None);

  testing_support::LogCapture log;
  // The title differs from the pending "T", so the duplicate rule cannot be what keeps the count
  // at 1.
  NotificationsUtils::ScheduleLocalNotification(NotificationsUtils::PrepareNotificationContent("U", "B", "c"),
                                                platform::NotificationRepeat::None);
  EXPECT_EQ(Scheduler().Pending().size(), 1u);
  EXPECT_TRUE(log.Contains("needs a time or a delay"));
}

}  // namespace
}  // namespace lex
