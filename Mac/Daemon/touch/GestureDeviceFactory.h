#pragma once
// The gesture device of a touch feature: the touch mouse's for 0x6120, the touchpad's for
// 0x6150, a plain (never configured) one for any other feature.
#include <cstdint>
#include <memory>

#include "Mac/Daemon/devices/legacy/LegacyGestureDevice.h"
#include "Mac/Daemon/touch/GestureDeviceEnvironment.h"

namespace touch {

std::unique_ptr<LegacyGestureDevice> makeGestureDevice(uint16_t touchFeature, const GestureDeviceEnvironment& environment);

}  // namespace touch
