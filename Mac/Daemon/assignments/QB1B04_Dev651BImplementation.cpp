// A mouse whose middle button is its gesture button and whose middle, back, forward and
// two horizontal-scroll buttons each carry gesture-button settings; two further models
// derive from it. All three log under the name of the instance's own class and share one
// instance counter.

#include "Mac/Daemon/assignments/FiveButtonMouseRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

constexpr const char* kBaseClass = "QB1B04_Dev651BImplementation";

const DeviceDefaultsTable& dev651BDefaults() {
  static const DeviceDefaultsTable table = [] {
    DeviceDefaultsTable made = fiveButtonMouseDefaults();
    for (auto& control : made.controls) {
      if (control.controlId != 82) continue;
      control.defaultTask = 156;
      control.recommended = {150, 58};
    }
    return made;
  }();
  return table;
}

PerDeviceClassRow gestureMiddleButtonMouse(const char* className, int pseudoId, std::uint32_t modelId) {
  return {.className = className,
          .pseudoId = pseudoId,
          .modelIds = {modelId},
          .counterClass = kBaseClass,
          .defaults = &dev651BDefaults()};
}

const PerDeviceClassRow& dev651BClass() {
  static const PerDeviceClassRow row = gestureMiddleButtonMouse(kBaseClass, 0x651B, 0x6B013);
  return row;
}

const PerDeviceClassRow& dev651CClass() {
  static const PerDeviceClassRow row = gestureMiddleButtonMouse("QB1B04_Dev651CImplementation", 0x651C, 0x6B018);
  return row;
}

const PerDeviceClassRow& dev651DClass() {
  static const PerDeviceClassRow row = gestureMiddleButtonMouse("QB1B04_Dev651DImplementation", 0x651D, 0x6B01F);
  return row;
}

}  // namespace

bool enterQB1B04_Dev651BClasses(PerDeviceClasses& classes) {
  return classes.add(dev651BClass()) && classes.add(dev651CClass()) && classes.add(dev651DClass());
}

}  // namespace assignments
