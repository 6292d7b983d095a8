/*
 * Runs the notification banner in a headless game and checks it as a player would see it.
 * Notifications asked for together take turns on one panel, which slides in, rests and leaves by
 * itself or at a tap. A file-backed scheduler can also feed the banner through its delivery
 * callback. The tests find the panel by its scene path and let game time pass between an action
 * and its checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "platform/notifications_file.h"
#include "social/notification_banner.h"
#include "support/game_runtime.h"
#include "support/temp_content.h"

namespace {

using lex::NotificationBanner;

class NotificationBannerTest : public ::testing::Test {
 protected:
  engine::SceneObject* Panel() { return game.Find("NotificationBanner/panel"); }
  // A panel that does not exist and one that is hidden both read as an empty text, so a dismissed
  // banner needs no null check in the tests.
  std::string Shown(const char* part) {
    engine::SceneObject* panel = Panel();
    if (!panel || !panel->ActiveInHierarchy()) return "";
    return panel->Find(part)->GetComponent<engine::Text>()->text;
  }

  testing_support::GameRuntime game;
};

TEST_F(NotificationBannerTest, ShowsNotificationsOneAfterAnotherAtTheTop) {
  ASSERT_TRUE(NotificationBanner::Show("שלב יומי חדש", "בואו לשחק"));
  ASSERT_TRUE(NotificationBanner::Show("Come back!", "Words are waiting"));
  game.Frames(2);
  EXPECT_EQ(game.runtime.Root().GetComponentsInChildren<NotificationBanner>().size(), 1u);
  EXPECT_EQ(Shown("title"), "שלב יומי חדש");
  EXPECT_EQ(Shown("body"), "בואו לשחק");
  EXPECT_TRUE(Panel()->Find("title")->GetComponent<engine::Text>()->isRightToLeft);

  // The extra tenth of a second carries the panel past the end of its slide, so its position is
  // read at rest.
  game.Seconds(NotificationBanner::SLIDE_SECONDS + 0.1);
  EXPECT_FLOAT_EQ(Panel()->Layout().anchoredPosition.y, -24);
  game.Seconds(NotificationBanner::SHOW_SECONDS + NotificationBanner::SLIDE_SECONDS + 0.2);
  EXPECT_EQ(Shown("title"), "Come back!");
  EXPECT_FALSE(Panel()->Find("title")->GetComponent<engine::Text>()->isRightToLeft);

  Panel()->GetComponent<engine::Button>()->Click();  // a tap sends it away at once
  game.Seconds(NotificationBanner::SLIDE_SECONDS + 0.1);
  EXPECT_EQ(Shown("title"), "");
}

TEST_F(NotificationBannerTest, TheSchedulerDeliversDueNotificationsToTheBanner) {
  testing_support::TempContent data;
  // The scheduler reads this variable by reference: the notification falls due at 1000 + 60 =
  // 1060, and game seconds alone leave the clock at 1000 until the test moves it to 1061.
  double now = 1000;
  platform::FileNotificationScheduler scheduler(game.runtime, data.Path(), [&] { return now; });
  scheduler.onDelivered = [](const platform::PendingNotification& n) {
    NotificationBanner::Show(n.content.title, n.content.body);
  };
  scheduler.ScheduleAfter({"Level ready", "Try again", "notifications.words.levelavailable", ""}, 60,
                          platform::NotificationRepeat::None);
  game.Seconds(2);
  EXPECT_EQ(Panel(), nullptr);
  now += 61;
  game.Seconds(1.5);
  EXPECT_EQ(Shown("title"), "Level ready");
}

}  // namespace
