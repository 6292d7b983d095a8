// The desktop's analytics sinks: the analytics service and both attribution services become
// events of the backend's intake ("POST /v1/events"), told apart by their service name
// ("analytics", "attribution_a", "attribution_b"). Events gather in memory and go out as one
// batch every `flushSeconds` of game time, or at once when `batchSize` have gathered; the post
// itself runs on the web facility's worker thread. A batch that fails is dropped with a log
// line: nothing is kept for a later try.
//
// Event forms: analytics events carry their typed parameters; the current screen is the event
// "screen_view" with "screen_name" and "screen_class"; attribution A events are named by their
// custom name (or their type) and carry "event_type", their fields and their values as text;
// attribution B events carry their values as text; an uninstall token is sent only as a hash
// ("uninstall_token" with "token_hash"), never in the clear. A "user_id" parameter or value also
// fills the event's "userId".
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/analytics.h"
#include "platform/runtime_step.h"

namespace platform {

class BatchedAnalytics : public AnalyticsSinks {
 public:
  struct Options {
    double flushSeconds = 5;
    size_t batchSize = 50;  // the intake takes at most 500 in one batch
  };

  // `serverUrl`: the backend's address without a trailing path.
  BatchedAnalytics(engine::Runtime& runtime, std::string serverUrl, Options options);
  BatchedAnalytics(engine::Runtime& runtime, std::string serverUrl) : BatchedAnalytics(runtime, serverUrl, Options{}) {}
  ~BatchedAnalytics() override;  // sends what has gathered

  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
  void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;
  void SendAttributionA(const AttributionEvent& event) override;
  void SendAttributionB(const std::string& name, const std::map<std::string, std::string>& values) override;
  void UpdateUninstallToken(const std::string& token) override;

  // Sends the gathered events now.
  void Flush();
  size_t Gathered() const;

 private:
  void Add(const std::string& service, const std::string& name, nlohmann::json params);
  engine::Step FlushLoopIE();

  std::string intakeUrl_;
  Options options_;
  std::unique_ptr<nlohmann::json> batch_;  // the events not yet sent
  std::unique_ptr<RuntimeStep> loop_;      // last: stops before the fields it uses go
};

}  // namespace platform
