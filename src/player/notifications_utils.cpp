/*
 * Fills in a notification's content and schedules it only after the pending list has come back
 * without the same title, so two reminders sharing a title count as one even when their bodies
 * differ.
 */
#include "player/notifications_utils.h"

#include "engine/log.h"

namespace lex {

platform::NotificationContent NotificationsUtils::PrepareNotificationContent(const std::string& title,
                                                                             const std::string& body,
                                                                             const std::string& categoryId,
                                                                             const std::string& iOSSubtitle) {
  platform::NotificationContent content;
  content.title = title;
  content.body = body;
  content.categoryId = categoryId;
  if (!iOSSubtitle.empty()) content.subtitle = iOSSubtitle;
  return content;
}

void NotificationsUtils::ScheduleLocalNotification(const platform::NotificationContent& content,
                                                   platform::NotificationRepeat notificationRepeat,
                                                   std::optional<ServerDate> specificTime,
                                                   std::optional<TimeSpan> delay) {
  // Refused before the pending list is asked for, since `*delay` below relies on one of the two
  // being present.
  if (!specificTime && !delay) {
    engine::LogError("notifications", "\"" + content.title + "\" needs a time or a delay");
    return;
  }
  platform::NotificationScheduler& scheduler = platform::Notifications::Get();
  // The values are captured by copy, because the answer may come after this call has returned and
  // its references are gone.
  scheduler.GetPending(
      [content, notificationRepeat, specificTime, delay](std::vector<platform::PendingNotification> pending) {
        for (const platform::PendingNotification& notification : pending)
          if (notification.content.title == content.title) return;
        platform::NotificationScheduler& scheduler = platform::Notifications::Get();
        if (specificTime) {
          scheduler.ScheduleAt(content, specificTime->time_since_epoch() / std::chrono::seconds(1));
        } else {
          // Dividing by one second turns the duration into a plain count: a delay of 24 hours is
          // passed as 86400.
          scheduler.ScheduleAfter(content, *delay / std::chrono::seconds(1), notificationRepeat);
        }
      });
}

}  // namespace lex
