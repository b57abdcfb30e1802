// A mouse with Pivex, app-switch, middle, back and forward buttons and a virtual gesture
// button; its custom gesture set keeps Pivex offered.

#include "Mac/Daemon/assignments/PivexMouseRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

// The Pivex mouse's rows, its custom gesture sets keeping Pivex offered, and a virtual
// gesture button with Fn gesture-button settings.
DeviceDefaultsTable makeDev6515Defaults() {
  const std::vector<std::int32_t> customExcluded{156, 196};
  DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0xc3, 10195}, {0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0xc4, 10196},
                                   {0xd7, 20303}},
      .controls = pivexMouseControls(),
      .gestureSettings = pivexMouseGestureSettings(customExcluded),
      .fnGroup = {{0xff01, 305}, {0x52, 4}, {0x53, 6}, {0x56, 5}, {0xc4, 3}, {20303, 400}},
      .further = {{"currentSettingsGroup", ""}},
      .corrections = {.resetTask = 222, .removed = pivexMouseRemovedOffers()},
  };
  table.controls.push_back({.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156});
  table.gestureSettings.push_back({.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
                                   .variant = GestureVariant::Fn, .customExcluded = customExcluded});
  table.corrections.removed.push_back({20303, true, 222});
  return table;
}

const DeviceDefaultsTable& dev6515Defaults() {
  static const DeviceDefaultsTable table = makeDev6515Defaults();
  return table;
}

const PerDeviceClassRow& dev6515Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6515Implementation",
      .pseudoId = 0x6515,
      .modelIds = {0x6B019},
      .defaults = &dev6515Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6515Classes(PerDeviceClasses& classes) { return classes.add(dev6515Class()); }

}  // namespace assignments
