// A mouse whose buttons name the settings window's lists, whose gesture-button settings
// offer a named custom list, and whose discrete gestures measure movement at 0.75 of the
// pointer resolution.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

constexpr const char* kCustomList = "CustomGestureAssignmentList";

const DeviceDefaultsTable& dev652BDefaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0xd7, 20303}},
      .controls =
          {
              {.controlId = 83, .form = ControlForm::NamedList, .defaultTask = 153,
               .assignmentList = "44094_BackAssignmentList"},
              {.controlId = 86, .form = ControlForm::NamedList, .defaultTask = 61,
               .assignmentList = "44094_ForwardAssignmentList"},
              {.controlId = 82, .form = ControlForm::NamedList, .defaultTask = 58,
               .assignmentList = "44094_MiddleButtonAssignmentList"},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton", .customList = kCustomList},
              {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId",
               .customList = kCustomList},
          },
      .further = {{"currentSettingsGroup", ""}},
  };
  return table;
}

const PerDeviceClassRow& dev652BClass() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev652BImplementation",
      .pseudoId = 0x652B,
      .modelIds = {0x44094},
      .logStyle = LogStyle::Method,
      .deviceProperties = {{"kDiscreteGestureSpeedMultiplier", 0.75}},
      .defaults = &dev652BDefaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev652BClasses(PerDeviceClasses& classes) { return classes.add(dev652BClass()); }

}  // namespace assignments
