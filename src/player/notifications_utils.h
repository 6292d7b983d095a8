// NotificationsUtils: builds and schedules the game's local notifications. A notification
// whose title is already pending is not scheduled again, so a reminder is never doubled.
// Callers check the settings' notification switch first.
#pragma once

#include <optional>
#include <string>

#include "platform/notifications.h"
#include "player/time_handler.h"

namespace lex {

class NotificationsUtils {
 public:
  NotificationsUtils() = delete;

  // The subtitle is set only when `iOSSubtitle` is not empty.
  static platform::NotificationContent PrepareNotificationContent(const std::string& title, const std::string& body,
                                                                  const std::string& categoryId,
                                                                  const std::string& iOSSubtitle = "");
  // At `specificTime` (without repetition) when given, else after `delay` with `notificationRepeat`.
  static void ScheduleLocalNotification(const platform::NotificationContent& content,
                                        platform::NotificationRepeat notificationRepeat,
                                        std::optional<ServerDate> specificTime = std::nullopt,
                                        std::optional<TimeSpan> delay = std::nullopt);
};

}  // namespace lex
