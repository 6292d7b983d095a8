// The desktop's connectivity monitor: asks the backend's "GET /healthz" on the next frame and then every
// `intervalSeconds` of game time, on the runtime's frames (no thread of its own). A check that
// answers 2xx means connected; anything else, or no answer within `timeoutSeconds`, not.
// Every completed check raises onCheckComplete, a change raises onStatusChanged first, both on
// the main thread. Until the first check completes the monitor reports not connected.
#pragma once

#include <memory>
#include <string>

#include "platform/connectivity.h"
#include "platform/runtime_step.h"

namespace platform {

class HealthConnectivityMonitor : public ConnectivityMonitor {
 public:
  static constexpr double kDefaultIntervalSeconds = 10;

  // `serverUrl`: the backend's address without a trailing path ("http://127.0.0.1:8787").
  HealthConnectivityMonitor(engine::Runtime& runtime, std::string serverUrl,
                            double intervalSeconds = kDefaultIntervalSeconds, double timeoutSeconds = 5);
  bool IsConnected() const override { return connected_; }

 private:
  engine::Step CheckLoopIE();
  void Complete(bool connected);

  std::string healthUrl_;
  double intervalSeconds_;
  double timeoutSeconds_;
  bool connected_ = false;
  std::unique_ptr<RuntimeStep> loop_;  // last: stops before the fields it uses go
};

}  // namespace platform
