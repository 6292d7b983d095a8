/*
 * Checks a notification scheduler that keeps its pending list and the user's consent in a file, so
 * a new scheduler on the same folder plays a restart of the game. Time has two sources: the wall
 * clock is the variable now, read through a callback, while runtime frames drive the delivery
 * check. A test therefore sets now first and then runs frames; the titles shown collect in
 * delivered, which outlives the schedulers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/notifications_file.h"
#include "support/temp_content.h"

namespace {

using platform::FileNotificationScheduler;
using platform::NotificationContent;
using platform::NotificationRepeat;
using platform::PendingNotification;

constexpr double kHour = 3600;
constexpr double kWeek = FileNotificationScheduler::kWeekSeconds;
constexpr double kStart = 1718012345;

const NotificationContent kDaily{"שלב יומי חדש", "בואו לשחק", "notifications.words.dailycategory", ""};
const NotificationContent kReminder{"Come back!", "Words are waiting", "notifications.words.playreminder", "sub"};

class NotificationSchedulerTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileNotificationScheduler> Open() {
    auto scheduler = std::make_unique<FileNotificationScheduler>(runtime, folder.Path(), [this] { return now; });
    // Set after construction, so an overdue notification is heard here only if it is delivered on
    // a later frame.
    scheduler->onDelivered = [this](const PendingNotification& n) { delivered.push_back(n.content.title); };
    return scheduler;
  }
  std::vector<PendingNotification> Pending(FileNotificationScheduler& scheduler) {
    std::vector<PendingNotification> pending;
    // The list is returned straight away, so this relies on GetPending calling back before it
    // returns.
    scheduler.GetPending([&](std::vector<PendingNotification> list) { pending = std::move(list); });
    return pending;
  }
  // Moves the wall clock and lets the delivery check run.
  void At(double seconds) {
    now = seconds;
    runtime.AdvanceSeconds(1.2, 0.1);
  }

  testing_support::TempContent folder;
  engine::Runtime runtime;
  double now = kStart;
  std::vector<std::string> delivered;
};

TEST_F(NotificationSchedulerTest, ThePendingListAndConsentSurviveARestart) {
  {
    auto scheduler = Open();
    EXPECT_FALSE(scheduler->IsConsentGranted());
    scheduler->GrantConsent();
    scheduler->ScheduleAfter(kReminder, 48 * kHour, NotificationRepeat::Weekly);
    scheduler->ScheduleAt(kDaily, kStart + 24 * kHour);
  }
  auto scheduler = Open();
  EXPECT_TRUE(scheduler->IsConsentGranted());
  auto pending = Pending(*scheduler);
  ASSERT_EQ(pending.size(), 2u);
  // The list keeps the order of scheduling, not of due time: the reminder due at 48 hours comes
  // before the daily one due at 24.
  EXPECT_EQ(pending[0].content.title, kReminder.title);
  EXPECT_EQ(pending[0].content.body, kReminder.body);
  EXPECT_EQ(pending[0].content.categoryId, kReminder.categoryId);
  EXPECT_EQ(pending[0].content.subtitle, "sub");
  EXPECT_EQ(pending[0].dueUnixSeconds, kStart + 48 * kHour);
  EXPECT_EQ(pending[0].repeat, NotificationRepeat::Weekly);
  EXPECT_EQ(pending[1].content.title, kDaily.title);
  EXPECT_EQ(pending[1].repeat, NotificationRepeat::None);

  scheduler->CancelAll();
  // A fresh scheduler reads the file, so this shows that the cancelling was saved too.
  EXPECT_TRUE(Pending(*Open()).empty());
}

TEST_F(NotificationSchedulerTest, DueNotificationsAreShownAndWeeklyOnesComeBack) {
  auto scheduler = Open();
  scheduler->ScheduleAfter(kReminder, 48 * kHour, NotificationRepeat::Weekly);
  scheduler->ScheduleAfter(kDaily, 24 * kHour, NotificationRepeat::None);

  At(kStart + 24 * kHour - 5);
  EXPECT_TRUE(delivered.empty());
  At(kStart + 24 * kHour);
  EXPECT_EQ(delivered, std::vector<std::string>{kDaily.title});
  At(kStart + 48 * kHour + 1);
  EXPECT_EQ(delivered, (std::vector<std::string>{kDaily.title, kReminder.title}));
  ASSERT_EQ(Pending(*scheduler).size(), 1u);
  EXPECT_EQ(Pending(*scheduler)[0].dueUnixSeconds, kStart + 48 * kHour + kWeek);

  // Three weeks away: shown once, then due at its next time to come.
  At(kStart + 48 * kHour + 3.5 * kWeek);
  EXPECT_EQ(delivered.size(), 3u);
  // The due times 1, 2 and 3 weeks after the first showing have all gone by at 3.5 weeks. They
  // make one showing together, and the next due time keeps the original rhythm: 4 weeks, not 3.5
  // plus 1.
  EXPECT_EQ(Pending(*scheduler)[0].dueUnixSeconds, kStart + 48 * kHour + 4 * kWeek);
  At(kStart + 48 * kHour + 3.5 * kWeek + 60);
  EXPECT_EQ(delivered.size(), 3u);
}

TEST_F(NotificationSchedulerTest, WhatFellDueWhileTheGameWasClosedShowsOnceAtTheNextStart) {
  // The scheduler is gone at the end of this statement, so the entry lives on only in the file.
  Open()->ScheduleAfter(kDaily, 24 * kHour, NotificationRepeat::None);
  now = kStart + 30 * kHour;
  {
    auto scheduler = Open();
    At(now);
    EXPECT_EQ(delivered, std::vector<std::string>{kDaily.title});
  }
  auto scheduler = Open();
  // Nothing is shown again, so the delivered entry was removed from the file and not just from
  // memory.
  At(now + 5);
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(Pending(*scheduler).empty());
}

TEST_F(NotificationSchedulerTest, AnUnreadableListIsSetAsideAndBadEntriesDropped) {
  std::ofstream(folder.Path() + "/notifications.json") << "{\"pending\": [";
  EXPECT_TRUE(Pending(*Open()).empty());
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/notifications.json.damaged"));

  // A title and a due time are both required. The kept entry's due time is long past, but it is
  // still pending because no frame has run.
  std::ofstream(folder.Path() + "/notifications.json")
      << R"({"consent":true,"pending":[{"title":"kept","due":5},{"body":"no title","due":5},{"title":"no time"}]})";
  auto pending = Pending(*Open());
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].content.title, "kept");
}

}  // namespace
