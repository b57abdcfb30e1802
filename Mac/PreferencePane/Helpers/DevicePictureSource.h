#pragma once
// Where a device record finds the names of its pictures: the creation properties of the page
// class that serves the device, by product id, variant (extended model id) and device type.
// The page registry answers; the record only asks.
//
// May call: nothing (an interface).

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

// The creation-properties keys of a device's pictures (each string is its own name).
inline constexpr const char* QBUIDeviceMainImageNameKey = "QBUIDeviceMainImageNameKey";
inline constexpr const char* QBUIDeviceSecondaryImageNameKey = "QBUIDeviceSecondaryImageNameKey";
inline constexpr const char* QBUIDeviceSelectorImageNameKey = "QBUIDeviceSelectorImageNameKey";
inline constexpr const char* QBUIDeviceSelectorImageScalingKey = "QBUIDeviceSelectorImageScalingKey";

class DevicePictureSource {
 public:
  virtual std::optional<plist::Value> resourceWithKeyForPidForExtendedModelIdWithDeviceType(
      const std::string& key, std::uint32_t pid, std::uint32_t extendedModelId, std::int32_t deviceType) const = 0;
  virtual std::optional<plist::Value> resourceWithKeyForPidForExtendedModelId(const std::string& key, std::uint32_t pid,
                                                                              std::uint32_t extendedModelId) const = 0;

 protected:
  ~DevicePictureSource() = default;
};

}  // namespace prefpane
