// The connectivity monitor: a periodic reachability check of the backend. Subscribers hear
// each completed check and each change of status, on the main thread.
#pragma once

#include "engine/event.h"
#include "platform/facility.h"

namespace platform {

enum class Reachability { NotReachable, ReachableViaNetwork };

class ConnectivityMonitor {
 public:
  virtual ~ConnectivityMonitor() = default;
  virtual bool IsConnected() const = 0;
  engine::Event<bool, Reachability> onCheckComplete;
  engine::Event<bool> onStatusChanged;
};

// Reports offline and never checks; the default until a real monitor is installed.
class OfflineConnectivity : public ConnectivityMonitor {
 public:
  bool IsConnected() const override { return false; }
};

using Connectivity = Facility<ConnectivityMonitor, OfflineConnectivity>;

}  // namespace platform
