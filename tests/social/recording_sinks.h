// The analytics sinks of the social tests: every event, screen, attribution and token kept in
// order.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/analytics.h"

namespace testing_support {

// A test gives the object away to Analytics::Install, so it takes a raw pointer first and reads
// the public lists through that.
class RecordingSinks : public platform::AnalyticsSinks {
 public:
  void LogEvent(const std::string& name, const std::vector<platform::AnalyticsParameter>& parameters) override {
    events.push_back({name, parameters});
  }
  void SetCurrentScreen(const std::string& screenName, const std::string&) override { screens.push_back(screenName); }
  void SendAttributionA(const platform::AttributionEvent& event) override { attributionA.push_back(event); }
  void SendAttributionB(const std::string& name, const std::map<std::string, std::string>& values) override {
    attributionB.push_back({name, values});
  }
  void UpdateUninstallToken(const std::string& token) override { tokens.push_back(token); }

  // The value of a parameter of the last event called `name`.
  platform::AnalyticsValue Param(const std::string& name, const std::string& parameter) const {
    // Searches from the newest event back. An event of that name without the parameter does not
    // end the search, which goes on to older ones.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->first == name)
        for (const platform::AnalyticsParameter& p : it->second)
          if (p.name == parameter) return p.value;
    // With no match the caller gets this text instead of an exception, so it is the caller's own
    // comparison that fails.
    return std::string("missing");
  }

  // Kept in call order, oldest first; the backward search in Param relies on that.
  std::vector<std::pair<std::string, std::vector<platform::AnalyticsParameter>>> events;
  std::vector<std::string> screens;
  std::vector<platform::AttributionEvent> attributionA;
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> attributionB;
  std::vector<std::string> tokens;
};

}  // namespace testing_support
