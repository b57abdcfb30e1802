// A mouse whose middle, back, forward and two horizontal-scroll buttons each carry
// gesture-button settings, and whose wheel handler always filters wheel disturbances.

#include "Mac/Daemon/assignments/FiveButtonMouseRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const DeviceDefaultsTable& dev6508Defaults() {
  static const DeviceDefaultsTable table = fiveButtonMouseDefaults();
  return table;
}

const PerDeviceClassRow& dev6508Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6508Implementation",
      .pseudoId = 0x6508,
      .modelIds = {0x44052},
      // Read by the high-resolution wheel implementation when it makes the wheel handler,
      // which is after this class is created.
      .deviceProperties = {{"forceWheelDisturbanceFilter", true}},
      .defaults = &dev6508Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6508Classes(PerDeviceClasses& classes) { return classes.add(dev6508Class()); }

}  // namespace assignments
