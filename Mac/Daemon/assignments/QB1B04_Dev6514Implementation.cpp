// A mouse whose middle, back, forward and two horizontal-scroll buttons each carry
// gesture-button settings and whose virtual gesture button carries the Fn ones.

#include "Mac/Daemon/assignments/FiveButtonMouseRows.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

// The five-button mouse's rows and a virtual gesture button with Fn gesture-button
// settings.
DeviceDefaultsTable makeDev6514Defaults() {
  DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301},
                                   {0xd7, 20303}},
      .controls = fiveButtonMouseControls(),
      .gestureSettings = fiveButtonMouseGestureSettings(),
      .fnGroup = {{0x5b, 6}, {0x5d, 5}, {0x52, 4}, {0x53, 2}, {0x56, 1}, {20303, 400}},
      .further = {{"currentSettingsGroup", ""}},
      .corrections = {.resetTask = 222, .removed = fiveButtonMouseRemovedOffers()},
  };
  table.controls.push_back({.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156});
  table.gestureSettings.push_back(
      {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId", .variant = GestureVariant::Fn});
  table.corrections.removed.push_back({20303, true, 222});
  return table;
}

const DeviceDefaultsTable& dev6514Defaults() {
  static const DeviceDefaultsTable table = makeDev6514Defaults();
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

const bool registered = registerPerDeviceClass(dev6514Class());

}  // namespace
}  // namespace assignments
