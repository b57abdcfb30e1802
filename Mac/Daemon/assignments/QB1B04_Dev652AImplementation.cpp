// Two mice whose virtual gesture button carries Fn gesture-button settings and whose
// defaults hold an Fn group; one also has a physical gesture button, names the settings
// window's lists, carries out the middle-button task itself and measures discrete
// gestures at 0.75 of the pointer resolution.

#include "Mac/Daemon/assignments/FiveButtonMouseRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

constexpr const char* kCustomList = "CustomGestureAssignmentList";

const DeviceDefaultsTable& dev652ADefaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301},
                                   {0xd7, 20303}, {0xd0, 20302}},
      .controls =
          {
              {.controlId = 91, .form = ControlForm::NamedList, .defaultTask = 63,
               .assignmentList = "LeftScrollAssignmentList"},
              {.controlId = 93, .form = ControlForm::NamedList, .defaultTask = 64,
               .assignmentList = "RightScrollAssignmentList"},
              {.controlId = 82, .form = ControlForm::NamedList, .defaultTask = 150,
               .assignmentList = "8C093_MiddleButtonAssignmentList"},
              {.controlId = 83, .form = ControlForm::NamedList, .defaultTask = 153,
               .assignmentList = "BackButtonAssignmentList"},
              {.controlId = 86, .form = ControlForm::NamedList, .defaultTask = 61,
               .assignmentList = "ForwardButtonAssignmentList"},
              {.controlId = 208, .form = ControlForm::NamedList, .defaultTask = 156,
               .assignmentList = "GestureButtonAssignmentList"},
              {.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton", .customList = kCustomList},
              {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20300, .controlId = 91, .name = "QBLeftScrollAsAcPanControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20301, .controlId = 93, .name = "QBRightScrollAsAcPanControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20302, .controlId = 208, .name = "QBMultiPlatformGestureButtonControlId",
               .customList = kCustomList},
              {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
               .variant = GestureVariant::Fn, .customList = kCustomList},
          },
      .fnGroup = {{0x5b, 6}, {0x5d, 5}, {0x52, 4}, {0x53, 2}, {0x56, 1}, {0xd0, 156}, {20303, 400}, {20302, 400}},
      .further = {{"currentSettingsGroup", ""}},
  };
  return table;
}

// The five-button mouse with Fn gesture-button settings, the gesture button as the
// middle button's default.
DeviceDefaultsTable makeDev6516Defaults() {
  DeviceDefaultsTable table = fiveButtonMouseWithFnGestureDefaults();
  table.controls[2] = {.controlId = 82, .defaultTask = 156, .recommended = {150, 58}, .excluded = {157, 196}};
  return table;
}

const PerDeviceClassRow& dev652AClass() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev652AImplementation",
      .pseudoId = 0x652A,
      .modelIds = {0x8C093},
      .taskTypeChanges = {.removed = {58}, .added = {{"0x3a", plist::Dictionary{{"type", "divert"}}}}},
      .deviceProperties = {{"kDiscreteGestureSpeedMultiplier", 0.75}},
      .defaults = &dev652ADefaults(),
  };
  return row;
}

const PerDeviceClassRow& dev6516Class() {
  static const DeviceDefaultsTable table = makeDev6516Defaults();
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6516Implementation",
      .pseudoId = 0x6516,
      .modelIds = {0x6B01A},
      .defaults = &table,
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev652AClasses(PerDeviceClasses& classes) {
  return classes.add(dev652AClass()) && classes.add(dev6516Class());
}

}  // namespace assignments
