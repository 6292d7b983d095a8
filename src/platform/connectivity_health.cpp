/*
 * Polls the health address in an endless coroutine and turns each answer into events through
 * Complete, which also keeps the last known state.
 */
#include "platform/connectivity_health.h"

#include <algorithm>

#include "engine/log.h"
#include "platform/web_requests.h"

namespace platform {

// intervalSeconds_ is declared before timeoutSeconds_, so the timeout is capped by the already
// raised interval: 0.1 and 5 become 0.5 and 0.5.
HealthConnectivityMonitor::HealthConnectivityMonitor(engine::Runtime& runtime, std::string serverUrl,
                                                     double intervalSeconds, double timeoutSeconds)
    : healthUrl_(std::move(serverUrl) + "/healthz"),
      intervalSeconds_(std::max(intervalSeconds, 0.5)),
      timeoutSeconds_(std::min(timeoutSeconds, intervalSeconds_)) {
  loop_ = std::make_unique<RuntimeStep>(runtime, CheckLoopIE());
}

engine::Step HealthConnectivityMonitor::CheckLoopIE() {
  co_await engine::NextFrame();  // reports come from frames, after the owner has subscribed
  for (;;) {
    HttpRequest request;
    request.url = healthUrl_;
    request.timeoutSeconds = timeoutSeconds_;
    HttpResponse answer = co_await Web::Get().Send(std::move(request));
    Complete(answer.Ok());
    // Counted from the answer: with an interval of 10, a 3-second answer puts the requests 13
    // seconds apart.
    co_await engine::WaitSeconds(intervalSeconds_);
  }
}

void HealthConnectivityMonitor::Complete(bool connected) {
  bool changed = connected != connected_;
  // Stored before the events, so a handler that asks IsConnected() gets the new state. A failed
  // first check is no change, as the state starts false.
  connected_ = connected;
  if (changed) {
    engine::LogInfo("connectivity", connected ? "the backend is reachable" : "the backend is not reachable");
    onStatusChanged.Invoke(connected);
  }
  onCheckComplete.Invoke(connected, connected ? Reachability::ReachableViaNetwork : Reachability::NotReachable);
}

}  // namespace platform
