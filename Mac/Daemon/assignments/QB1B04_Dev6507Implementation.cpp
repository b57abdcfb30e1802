// A mouse with middle, back, forward and two horizontal-scroll buttons, each with plain
// gesture-button settings.

#include "Mac/Daemon/assignments/FiveButtonMouseRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

const DeviceDefaultsTable& dev6507Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301}},
      .controls = fiveButtonMouseControls(),
      .gestureSettings = fiveButtonMouseGestureSettings(),
      .corrections = {.resetTask = 222, .removed = fiveButtonMouseRemovedOffers()},
  };
  return table;
}

const PerDeviceClassRow& dev6507Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6507Implementation",
      .pseudoId = 0x6507,
      .modelIds = {0x44051},
      .defaults = &dev6507Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6507Classes(PerDeviceClasses& classes) { return classes.add(dev6507Class()); }

}  // namespace assignments
