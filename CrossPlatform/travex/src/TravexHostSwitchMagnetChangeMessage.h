#pragma once
// A keyboard's host-switch magnet turned on or off: for which mouse, which channel and
// from which origin. Parse raises the kit's exception for text that is no JSON or for a
// member that is missing or of another type.

#include <cstdint>
#include <string>

#include "CrossPlatform/travex/src/DeviceInfo.h"

namespace corvane::travex {

struct TravexHostSwitchMagnetChangeMessage {
  TravexHostSwitchMagnetChangeMessage() = default;
  TravexHostSwitchMagnetChangeMessage(const DeviceInfo& device, std::int32_t channel, std::int32_t origin,
                                      bool enable)
      : device_id(device.deviceId), unit_id(device.unitId), channel(channel), origin(origin), enable(enable) {}

  std::string Serialize() const;
  static TravexHostSwitchMagnetChangeMessage Parse(const std::string& text);

  DeviceInfo Device() const { return DeviceInfo(device_id, unit_id, "", ""); }

  std::uint32_t device_id = 0;
  std::uint32_t unit_id = 0;
  std::int32_t channel = 0;
  std::int32_t origin = 0;
  bool enable = false;
};

}  // namespace corvane::travex
