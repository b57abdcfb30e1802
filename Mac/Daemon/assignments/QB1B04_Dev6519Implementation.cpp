// Two models of a mouse with a Pivex button beside its gesture button; the second model
// shares the first one's defaults and instance counter and logs under its own name.

#include "Mac/Daemon/assignments/PivexMouseRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

constexpr const char* kBaseClass = "QB1B04_Dev6519Implementation";

const DeviceDefaultsTable& dev6519Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0xc3, 10195}, {0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0xc4, 10196}},
      .controls = pivexMouseControls(),
      .gestureSettings = pivexMouseGestureSettings(customGestureExclusions()),
      .corrections = {.resetTask = 222, .removed = pivexMouseRemovedOffers()},
  };
  return table;
}

const PerDeviceClassRow& dev6519Class() {
  static const PerDeviceClassRow row{
      .className = kBaseClass,
      .pseudoId = 0x6519,
      .modelIds = {0x6B017},
      .defaults = &dev6519Defaults(),
  };
  return row;
}

const PerDeviceClassRow& dev651AClass() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev651AImplementation",
      .pseudoId = 0x651A,
      .modelIds = {0x6B01E},
      .counterClass = kBaseClass,
      .defaults = &dev6519Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6519Classes(PerDeviceClasses& classes) {
  return classes.add(dev6519Class()) && classes.add(dev651AClass());
}

}  // namespace assignments
