// A mouse with a DPI switch and a virtual gesture button, whose buttons and gesture-button
// settings name the settings window's lists.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

constexpr const char* kCustomList = "CustomGestureAssignmentList";

const DeviceDefaultsTable& dev6522Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0xd0, 20302}, {0xd7, 20303},
                                   {0xfd, 20304}},
      .controls =
          {
              {.controlId = 82, .form = ControlForm::NamedList, .defaultTask = 58,
               .assignmentList = "eb020_MiddleButtonAssignmentList"},
              {.controlId = 83, .form = ControlForm::NamedList, .defaultTask = 153,
               .assignmentList = "eb020_BackButtonAssignmentList"},
              {.controlId = 86, .form = ControlForm::NamedList, .defaultTask = 61,
               .assignmentList = "eb020_ForwardButtonAssignmentList"},
              {.controlId = 253, .form = ControlForm::NamedList, .defaultTask = 601,
               .assignmentList = "eb020_DPISwitchAssignmentList", .defaultTaskName = "MouseSensitivity"},
              {.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton", .customList = kCustomList},
              {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
               .variant = GestureVariant::Fn, .customList = "6b01d_CustomGestureAssignmentList"},
              {.gestureSettingsId = 20304, .controlId = 253, .name = "QBDPIChangeGestureControlId",
               .customList = kCustomList},
          },
      .fnGroup = {{0x52, 150}, {0x53, 63}, {0x56, 64}, {20303, 400}, {0xfd, 601}},
      .further = {{"currentSettingsGroup", ""}},
  };
  return table;
}

const PerDeviceClassRow& dev6522Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6522Implementation",
      .pseudoId = 0x6522,
      .modelIds = {0xEB020},
      .initLogClass = "QBFeature1B04_Dev6522Implementation",
      .connectsOnInit = false,
      .defaults = &dev6522Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6522Classes(PerDeviceClasses& classes) { return classes.add(dev6522Class()); }

}  // namespace assignments
