// Analytics: one interface over the three outside services the game reports to, the
// analytics service (named events with typed parameters, the current screen) and two
// attribution services (A: typed or custom events with fields and values; B: named events with
// text values and an uninstall-measurement token).
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/facility.h"

namespace platform {

using AnalyticsValue = std::variant<long long, double, std::string>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

struct AttributionEvent {
  std::string type;                             // a predefined type, or "custom"
  std::string name;                             // the custom name, or the event's name
  std::map<std::string, std::string> fields;    // predefined fields (user id, level, rating ...)
  std::map<std::string, std::string> values;    // custom values
};

class AnalyticsSinks {
 public:
  virtual ~AnalyticsSinks() = default;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) = 0;
  virtual void SendAttributionA(const AttributionEvent& event) = 0;
  virtual void SendAttributionB(const std::string& name, const std::map<std::string, std::string>& values) = 0;
  virtual void UpdateUninstallToken(const std::string& token) = 0;
};

// Drops everything; the default until the real sinks are installed.
class NoAnalytics : public AnalyticsSinks {
 public:
  void LogEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
  void SetCurrentScreen(const std::string&, const std::string&) override {}
  void SendAttributionA(const AttributionEvent&) override {}
  void SendAttributionB(const std::string&, const std::map<std::string, std::string>&) override {}
  void UpdateUninstallToken(const std::string&) override {}
};

using Analytics = Facility<AnalyticsSinks, NoAnalytics>;

}  // namespace platform
