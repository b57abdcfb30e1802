// The mouse whose gesture button is an ordinary control diverted to the agent: controls
// that name the settings window's lists, gesture settings for six controls and the Fn
// gesture, and an Fn group with media and volume tasks while Fn is held.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {
namespace {

using rows::listed;

constexpr const char* kCustomGestureList = "CustomGestureAssignmentList";

GestureSettingsRow gestureSettings(std::uint32_t id, std::uint32_t control, const char* name,
                                   GestureVariant variant = GestureVariant::Plain) {
  return {.gestureSettingsId = id, .controlId = control, .name = name, .variant = variant,
          .customList = kCustomGestureList};
}

const DeviceDefaultsTable& dev6511Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301},
                                   {0xd0, 20302}, {0xd7, 20303}},
      .controls =
          {
              listed(0x5b, 63, "LeftScrollAssignmentList"),
              listed(0x5d, 64, "RightScrollAssignmentList"),
              listed(0x52, 58, "MiddleButtonAssignmentList"),
              listed(0x53, 153, "BackButtonAssignmentList"),
              listed(0x56, 61, "ForwardButtonAssignmentList"),
              listed(0xd0, 156, "GestureButtonAssignmentList"),
              {.controlId = 0xd7, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              gestureSettings(10082, 82, "MiddleButton"),
              gestureSettings(20100, 83, "QBBackAsButton4ControlId"),
              gestureSettings(20200, 86, "QBForwardAsButton5ControlId"),
              gestureSettings(20300, 91, "QBLeftScrollAsAcPanControlId"),
              gestureSettings(20301, 93, "QBRightScrollAsAcPanControlId"),
              gestureSettings(20302, 208, "QBMultiPlatformGestureButtonControlId"),
              gestureSettings(20303, 215, "QBFnGestureControlId", GestureVariant::Fn),
          },
      .fnGroup = {{0x5b, 6}, {0x5d, 5}, {0x52, 4}, {0x53, 2}, {0x56, 1}, {0xd0, 156}, {0x4f4f, 400}, {0x4f4e, 400}},
      .further = {{"currentSettingsGroup", ""}},
  };
  return table;
}

const PerDeviceClassRow& dev6511Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6511Implementation",
      .pseudoId = 0x6511,
      .modelIds = {0x6B015},
      .deviceProperties = {{"kDiscreteGestureSpeedMultiplier", 0.75}},
      .defaults = &dev6511Defaults(),
  };
  return row;
}

}  // namespace

bool enterQB1B04_Dev6511Classes(PerDeviceClasses& classes) { return classes.add(dev6511Class()); }

}  // namespace assignments
