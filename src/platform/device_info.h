// The device id: a stable id of this install, the anonymous player's identity before sign-in.
#pragma once

#include <string>

#include "platform/facility.h"

namespace platform {

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  virtual std::string DeviceId() = 0;
};

// A fixed id; the default until the real provider is installed, and a test double.
class FixedDeviceInfo : public DeviceInfo {
 public:
  std::string DeviceId() override { return id; }
  std::string id = "local-device";
};

using Device = Facility<DeviceInfo, FixedDeviceInfo>;

}  // namespace platform
