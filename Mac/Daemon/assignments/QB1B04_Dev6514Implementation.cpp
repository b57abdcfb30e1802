// A mouse whose middle, back, forward and two horizontal-scroll buttons each carry
// gesture-button settings and whose virtual gesture button carries the Fn ones.

#include "Mac/Daemon/assignments/FiveButtonMouseRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const DeviceDefaultsTable& dev6514Defaults() {
  static const DeviceDefaultsTable table = fiveButtonMouseWithFnGestureDefaults();
  return table;
}

const PerDeviceClassRow& dev6514Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6514Implementation",
      .pseudoId = 0x6514,
      .modelIds = {0x6B01B},
      .defaults = &dev6514Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6514Classes(PerDeviceClasses& classes) { return classes.add(dev6514Class()); }

}  // namespace assignments
