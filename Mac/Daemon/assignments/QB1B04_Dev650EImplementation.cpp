// A mouse with a middle button alone.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

const DeviceDefaultsTable& dev650EDefaults() {
  static const DeviceDefaultsTable table{
      .controls = {{.controlId = 82, .defaultTask = 58, .recommended = {150, 153}, .excluded = {157, 196, 156}}},
      .corrections = {.removed = {{82, false, 222}}},
  };
  return table;
}

const PerDeviceClassRow& dev650EClass() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev650EImplementation",
      .pseudoId = 0x650E,
      .modelIds = {0x4040},
      .defaults = &dev650EDefaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev650EClasses(PerDeviceClasses& classes) { return classes.add(dev650EClass()); }

}  // namespace assignments
