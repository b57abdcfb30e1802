#pragma once
// A mouse whose buttons and gesture-button settings name the settings window's lists and
// whose lamp follows the DPI-switch settings after every settings pass: lit while the
// switch toggles into precision mode, lit for a minute when it toggles otherwise, dark
// when it does not toggle. A derived model shares everything but its model id.

#include "Mac/Daemon/assignments/DpiSwitchLamp.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {

class QB1B04_Dev6542Implementation : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;
  void postSetupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                     int context) override;

  void enableLED();
  void enableLEDWithDefaultTimeout();
  void disableLED();

 protected:
  // The device's LED-control implementation; null without one.
  virtual DeviceLamp* lamp();

 private:
  std::unique_ptr<DeviceLamp> lamp_;
};

const PerDeviceClassRow& dev6542Class();
const PerDeviceClassRow& dev6543Class();

}  // namespace assignments
