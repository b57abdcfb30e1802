#pragma once
// The pointer speed of a device's settings as the agent and the settings window both read it:
// where the settings store none, the pointer moves at the normal speed, at which it is not
// scaled. The window shows that speed, the agent's pointer-speed tasks and the resolution
// gesture start from it, and RESTORE DEFAULTS puts it back for a device whose defaults name
// no speed of their own.

#include <cstdint>

#include "Platform/plist/Value.h"

namespace pointer_speed_default {

inline constexpr const char* kTrackingSpeedKey = "trackingSpeed";
// Percent of the speed range.
inline constexpr std::int64_t kTrackingSpeed = 50;

// The pointer speed the settings put in force: the stored number (a real truncated toward
// zero), else kTrackingSpeed (also for a value that is no number).
inline std::int64_t trackingSpeedInForce(const plist::Dictionary& settings) {
  const plist::Value* speed = settings.get(kTrackingSpeedKey);
  if (!speed || !(speed->asInt64() || speed->asReal())) return kTrackingSpeed;
  return speed->readInteger().value_or(kTrackingSpeed);
}

}  // namespace pointer_speed_default
