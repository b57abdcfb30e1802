#include "Mac/Daemon/touch/GestureDeviceFactory.h"

#include "Mac/Daemon/touch/QBGestureDeviceMouse.h"
#include "Mac/Daemon/touch/QBGestureDeviceTrackpad.h"

namespace touch {

std::unique_ptr<LegacyGestureDevice> makeGestureDevice(uint16_t touchFeature, const GestureDeviceEnvironment& environment) {
  switch (touchFeature) {
    case 0x6120: return std::make_unique<QBGestureDeviceMouse>(environment);
    case 0x6150: return std::make_unique<QBGestureDeviceTrackpad>(environment);
    default: return std::make_unique<QBGestureDevice>(touchFeature, environment);
  }
}

}  // namespace touch
