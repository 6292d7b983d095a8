/*
 * Keeps the pending notifications in memory and mirrors them to one JSON file. The constructor
 * reads the file and then starts a coroutine that looks for due entries once a second. Scheduling,
 * cancelling, granting consent and delivering change the memory first and then write the whole
 * file again, so a failed write is logged but does not undo the change.
 */
#include "platform/notifications_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/atomic_file.h"

namespace platform {

namespace {

constexpr const char* kTag = "notifications";

nlohmann::json ToJson(const PendingNotification& notification) {
  return {{"title", notification.content.title},
          {"body", notification.content.body},
          {"categoryId", notification.content.categoryId},
          {"subtitle", notification.content.subtitle},
          {"due", notification.dueUnixSeconds},
          {"repeat", notification.repeat == NotificationRepeat::Weekly ? "weekly" : "none"}};
}

// Only a text title and a numeric due time are required. Other fields that are absent or of
// another type read as empty text, and an unknown repeat word counts as None. `out` may already be
// filled when the answer is false, so the caller must drop it.
bool FromJson(const nlohmann::json& json, PendingNotification& out) {
  if (!json.is_object() || !json.contains("title") || !json["title"].is_string() || !json.contains("due") ||
      !json["due"].is_number())
    return false;
  auto text = [&](const char* name) {
    return json.contains(name) && json[name].is_string() ? json[name].get<std::string>() : std::string();
  };
  out.content = {text("title"), text("body"), text("categoryId"), text("subtitle")};
  out.dueUnixSeconds = json["due"].get<double>();
  out.repeat = text("repeat") == "weekly" ? NotificationRepeat::Weekly : NotificationRepeat::None;
  return std::isfinite(out.dueUnixSeconds);
}

}  // namespace

double FileNotificationScheduler::WallClockSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

FileNotificationScheduler::FileNotificationScheduler(engine::Runtime& runtime, std::string dataFolder,
                                                     std::function<double()> now)
    : path_(dataFolder + "/" + kFile), now_(std::move(now)) {
  std::string error;
  if (!EnsureFolder(dataFolder, &error)) engine::LogError(kTag, error);
  Load();
  // Started after Load, so the loop works on the list read from disk.
  loop_ = std::make_unique<RuntimeStep>(runtime, DeliverLoopIE());
}

void FileNotificationScheduler::Load() {
  std::string error;
  std::optional<std::string> text = ReadWholeFile(path_, &error);
  if (!text) {
    // No text and no error is a normal start with an empty list; only a reported error is logged.
    if (!error.empty()) engine::LogError(kTag, error);
    return;
  }
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("pending") || !json["pending"].is_array()) {
    engine::LogError(kTag, path_ + " is not a notification list; it is kept as " + path_ + ".damaged");
    std::error_code ec;
    // Moved away because the next Save writes to this same path and would replace the old content.
    std::filesystem::rename(path_, path_ + ".damaged", ec);
    return;
  }
  consent_ = json.value("consent", false);
  for (auto& entry : json["pending"]) {
    PendingNotification notification;
    // Entries are judged one by one, so a bad one does not cost the rest of the list.
    if (FromJson(entry, notification)) pending_.push_back(std::move(notification));
    else engine::LogWarning(kTag, "a pending notification without a title or a time was dropped");
  }
}

void FileNotificationScheduler::Save() const {
  nlohmann::json list = nlohmann::json::array();
  for (auto& notification : pending_) list.push_back(ToJson(notification));
  nlohmann::json file = {{"consent", consent_}, {"pending", list}};
  std::string error;
  // Invalid UTF-8 in a title or body is written as replacement characters; the default handler
  // would throw here instead.
  if (!WriteFileAtomically(path_, file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &error)) engine::LogError(kTag, "the list was not saved: " + error);
}

void FileNotificationScheduler::GrantConsent() {
  consent_ = true;
  Save();
}

void FileNotificationScheduler::ScheduleAfter(const NotificationContent& content, double delaySeconds,
                                              NotificationRepeat repeat) {
  Add({content, now_() + delaySeconds, repeat});
}

void FileNotificationScheduler::ScheduleAt(const NotificationContent& content, double unixSeconds) {
  Add({content, unixSeconds, NotificationRepeat::None});
}

void FileNotificationScheduler::Add(PendingNotification notification) {
  // NaN compares false with every time, so DeliverDue would treat it as due at once, and infinity
  // would never fall due.
  if (!std::isfinite(notification.dueUnixSeconds)) {
    engine::LogWarning(kTag, "a notification without a valid time was not scheduled");
    return;
  }
  pending_.push_back(std::move(notification));
  Save();
}

void FileNotificationScheduler::CancelAll() {
  pending_.clear();
  Save();
}

// Splits the due entries off into a list of their own before any callback runs, so `onDelivered`
// may schedule or cancel without disturbing a walk over `pending_`.
void FileNotificationScheduler::DeliverDue() {
  double now = now_();
  std::vector<PendingNotification> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->dueUnixSeconds > now) {
      ++it;
      continue;
    }
    // Copied before the weekly step below moves the time, so the sort and the callback see the
    // moment it fell due.
    due.push_back(*it);
    if (it->repeat == NotificationRepeat::Weekly) {
      // Always lands after `now`: due at 0 and seen at 1,900,000, about 3.14 weeks late, gives 3 +
      // 1 = 4 weeks, so the next time is 2,419,200. Seen exactly on time it moves by one week.
      double weeks = std::floor((now - it->dueUnixSeconds) / kWeekSeconds) + 1;
      it->dueUnixSeconds += weeks * kWeekSeconds;
      ++it;
    } else {
      it = pending_.erase(it);
    }
  }
  if (due.empty()) return;
  // Saved before the callbacks, so a delivery cut short is not repeated at the next start.
  Save();
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.dueUnixSeconds < b.dueUnixSeconds; });
  for (auto& notification : due)
    if (onDelivered) onDelivered(notification);
}

engine::Step FileNotificationScheduler::DeliverLoopIE() {
  for (;;) {
    // The wait comes first, which leaves the owner time to set `onDelivered` after construction.
    co_await engine::WaitSeconds(1);
    DeliverDue();
  }
}

}  // namespace platform
