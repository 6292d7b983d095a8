// The desktop's device id: 32 random hex digits made on first use and kept in the data folder
// as "device_id". A missing or damaged file gets a new id (the old file is set aside).
#pragma once

#include <string>

#include "platform/device_info.h"

namespace platform {

class FileDeviceInfo : public DeviceInfo {
 public:
  static constexpr const char* kFile = "device_id";

  explicit FileDeviceInfo(std::string dataFolder) : folder_(std::move(dataFolder)) {}
  std::string DeviceId() override;

 private:
  std::string folder_;
  std::string id_;
};

}  // namespace platform
