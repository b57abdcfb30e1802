#include "Mac/Daemon/assignments/QB1B04V2_BasicMouseImplementation.h"

namespace assignments {

const DeviceDefaultsTable& basicMouseDefaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}},
      .controls = {{.controlId = 82, .defaultTask = 58, .recommended = {150, 153, 156}, .excluded = {157, 196}}},
      .gestureSettings = {{.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton"}},
      .corrections = {.resetTask = 222, .removed = {{82, false, 222}, {10082, true, 222}}},
  };
  return table;
}

const PerDeviceClassRow& basicMouseClass() {
  static const PerDeviceClassRow row{
      .className = "QB1B04V2_BasicMouseImplementation",
      .defaults = &basicMouseDefaults(),
  };
  return row;
}

}  // namespace assignments
