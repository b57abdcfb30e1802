#pragma once
// The pointer-speed settings that the resolution and the motion-scaling implementations
// share with the settings window, and the device properties they publish for the gesture
// handlers.

#include <cstdint>

#include "Platform/plist/Value.h"

namespace pointer_speed {
inline constexpr const char* kDaemonKeyTrackingSpeed = "trackingSpeed";
inline constexpr const char* kDaemonKeyDPIAlternateValue = "DPISwitchAlternateValue";
inline constexpr const char* kDaemonKeyDPISwitchToggle = "DPISwitchToggle";
inline constexpr const char* kDaemonKeyDPILastSwitchControlID = "DPILastSwitchControlID";
inline constexpr const char* kDaemonKeyDPILastSwitchDirection = "DPILastSwitchDirection";
inline constexpr const char* kDaemonKeyDPISwitchPrecisionMode = "DPISwitchPrecisionMode";
inline constexpr const char* kDaemonKeyHighResolutionDPICapability = "highResolutionDPICapability";
inline constexpr const char* kCurrentDPIProperty = "k2201FeatureCurrentDPI";
inline constexpr const char* kPointerSpeedMultiplierProperty = "kPointerSpeedMultiplier";
// The set-up context of a change made with a device's button or device action.
inline constexpr int kDeviceButtonContext = 3;

// A setting read as a number's integer value (reals truncated); 0 when missing.
inline std::int64_t integerSetting(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value ? value->readInteger().value_or(0) : 0;
}
inline bool boolSetting(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}
}  // namespace pointer_speed
