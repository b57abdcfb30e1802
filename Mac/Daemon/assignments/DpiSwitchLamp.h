#pragma once
// The lamp of a mouse with a DPI button, as the per-device classes drive it after every
// settings pass: lit while the DPI switch toggles into precision mode, lit for a minute
// when it toggles otherwise, dark when it does not toggle.

#include <memory>

#include "Platform/plist/Value.h"

class QBDravikDevice;

namespace assignments {

class DeviceLamp {
 public:
  virtual ~DeviceLamp() = default;
  virtual void enableLED() = 0;
  virtual void enableLEDWithDefaultTimeout() = 0;
  virtual void disableLED() = 0;
};

// The device's LED-control implementation as a lamp; null when the device has none.
std::unique_ptr<DeviceLamp> ledControlLamp(QBDravikDevice& device);

// Sets the lamp as the device settings' DPI switch says ("DPISwitchToggle",
// "DPISwitchPrecisionMode"; missing reads as false). Nothing without a lamp.
void followDpiSwitch(DeviceLamp* lamp, const plist::Dictionary& deviceSettings);

}  // namespace assignments
