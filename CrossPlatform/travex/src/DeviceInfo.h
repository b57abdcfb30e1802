#pragma once
// The identity of a cross-computer device: its model id (device id), unit id, name and
// firmware version. Two are equal, and hash alike, by the two ids alone.

#include <cstdint>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"
#include "CrossPlatform/travex/lib/core_cpp/Hashable.h"

namespace corvane::travex {

class DeviceInfo : public Equatable<DeviceInfo>, public Hashable {
 public:
  DeviceInfo() = default;
  DeviceInfo(std::uint32_t deviceId, std::uint32_t unitId, std::string name, std::string firmwareVersion)
      : deviceId(deviceId), unitId(unitId), name(std::move(name)), firmwareVersion(std::move(firmwareVersion)) {}

  bool Equals(const DeviceInfo& other) const override { return deviceId == other.deviceId && unitId == other.unitId; }
  std::size_t HashCode() const override { return deviceId ^ unitId; }

  std::uint32_t deviceId = 0;
  std::uint32_t unitId = 0;
  std::string name;
  std::string firmwareVersion;
};

}  // namespace corvane::travex
