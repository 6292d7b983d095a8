// The local notification scheduler: lists pending notifications, schedules one after a delay
// (optionally repeating weekly) or at a moment, cancels all. Pending notifications outlive the
// process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/facility.h"

namespace platform {

struct NotificationContent {
  std::string title;
  std::string body;
  std::string categoryId;
  std::string subtitle;  // shown on phones that have one
};

enum class NotificationRepeat { None, Weekly };

struct PendingNotification {
  NotificationContent content;
  double dueUnixSeconds = 0;
  NotificationRepeat repeat = NotificationRepeat::None;
};

class NotificationScheduler {
 public:
  virtual ~NotificationScheduler() = default;
  virtual bool IsInitialized() const = 0;
  virtual bool IsConsentGranted() const = 0;
  virtual void GrantConsent() = 0;
  // `answer` runs on the main thread with the pending notifications.
  virtual void GetPending(std::function<void(std::vector<PendingNotification>)> answer) = 0;
  virtual void ScheduleAfter(const NotificationContent& content, double delaySeconds, NotificationRepeat repeat) = 0;
  virtual void ScheduleAt(const NotificationContent& content, double unixSeconds) = 0;
  virtual void CancelAll() = 0;
};

// Keeps the list in memory; a test double and the default until the real scheduler is installed.
class MemoryNotificationScheduler : public NotificationScheduler {
 public:
  bool IsInitialized() const override { return true; }
  bool IsConsentGranted() const override { return consent_; }
  void GrantConsent() override { consent_ = true; }
  void GetPending(std::function<void(std::vector<PendingNotification>)> answer) override { answer(pending_); }
  void ScheduleAfter(const NotificationContent& content, double delaySeconds, NotificationRepeat repeat) override {
    pending_.push_back({content, now + delaySeconds, repeat});
  }
  void ScheduleAt(const NotificationContent& content, double unixSeconds) override {
    pending_.push_back({content, unixSeconds, NotificationRepeat::None});
  }
  void CancelAll() override { pending_.clear(); }
  const std::vector<PendingNotification>& Pending() const { return pending_; }
  double now = 0;

 private:
  std::vector<PendingNotification> pending_;
  bool consent_ = false;
};

using Notifications = Facility<NotificationScheduler, MemoryNotificationScheduler>;

}  // namespace platform
