#pragma once
// The mouse with a DPI button whose lamp follows the DPI-switch settings and whose
// application profiles for plug-ins get the plug-in's own defaults.

#include <memory>

#include "Mac/Daemon/assignments/DpiSwitchLamp.h"
#include "Mac/Daemon/assignments/PluginProfileMouseImplementation.h"

namespace assignments {

class QB1B04_Dev651FImplementation : public PluginProfileMouseImplementation {
 public:
  QB1B04_Dev651FImplementation(QBDravikDevice& device, const PerDeviceClassRow& row);

  // The lamp, after every settings pass.
  void postSetupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                     int context) override;

 protected:
  // The device's LED-control implementation; null without one.
  virtual DeviceLamp* lamp();

 private:
  std::unique_ptr<DeviceLamp> lamp_;
};

const PerDeviceClassRow& dev651FClass();

}  // namespace assignments
