// The desktop's notification scheduler: the pending list lives in the data folder as
// "notifications.json", so it outlives the process, and notifications are delivered while the
// game runs: once a second of game time the due ones go to `onDelivered` (the in-game banner),
// in the order they fell due. A one-off notification is then removed; a weekly one moves on by
// whole weeks to its next time to come (a reminder missed for three weeks shows once).
//
//   {"consent":true,"pending":[{"title":"…","body":"…","categoryId":"…","subtitle":"",
//                               "due":1718012345.5,"repeat":"weekly"}]}
//
// A file that cannot be read is set aside as notifications.json.damaged and the list starts empty.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications.h"
#include "platform/runtime_step.h"

namespace platform {

class FileNotificationScheduler : public NotificationScheduler {
 public:
  static constexpr const char* kFile = "notifications.json";
  static constexpr double kWeekSeconds = 7 * 24 * 3600;

  // `now` gives the wall clock in seconds since 1970 (injectable for tests).
  FileNotificationScheduler(engine::Runtime& runtime, std::string dataFolder,
                            std::function<double()> now = WallClockSeconds);

  bool IsInitialized() const override { return true; }
  bool IsConsentGranted() const override { return consent_; }
  void GrantConsent() override;
  void GetPending(std::function<void(std::vector<PendingNotification>)> answer) override { answer(pending_); }
  void ScheduleAfter(const NotificationContent& content, double delaySeconds, NotificationRepeat repeat) override;
  void ScheduleAt(const NotificationContent& content, double unixSeconds) override;
  void CancelAll() override;

  // Shows a notification that has fallen due (runs on the main thread).
  std::function<void(const PendingNotification&)> onDelivered;

  static double WallClockSeconds();

 private:
  void Load();
  void Save() const;
  void Add(PendingNotification notification);
  void DeliverDue();
  engine::Step DeliverLoopIE();

  std::string path_;
  std::function<double()> now_;
  bool consent_ = false;
  std::vector<PendingNotification> pending_;
  std::unique_ptr<RuntimeStep> loop_;  // last: stops before the fields it uses go
};

}  // namespace platform
