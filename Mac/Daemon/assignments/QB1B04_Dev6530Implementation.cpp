// The plug-in-profile mouse with a middle button, an emoji top button and the Fn gesture;
// its tasks carry this model's parameters (with the emoji tasks), and a new application
// profile starts with its pointer and scrolling settings locked.

#include "Mac/Daemon/assignments/PluginProfileMouseImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/buttons/QB1B04AssignmentTables.h"

namespace assignments {
namespace {

constexpr const char* kFnCustomGestureList = "CustomGestureWithCategoriesAssignmentList";

constexpr const char* kMiddleButtonCustomList = "2B030_MiddleButtonCustomGestureWithCategoriesAssignmentList";

plist::Value modelTaskData(QBDravikDevice* device) {
  return QB1B04AssignmentTables::mouseDev6530AssignmentsData(device);
}

const DeviceDefaultsTable& dev6530Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0x52, 10082}, {0x108, 20400}, {0xd7, 20303}},
      .controls =
          {
              {.controlId = 0x52, .form = ControlForm::NamedList, .defaultTask = 58,
               .assignmentList = "2B030_MiddleButtonAssignmentList", .taskData = modelTaskData},
              {.controlId = 0x108, .form = ControlForm::NamedList, .defaultTask = 221,
               .assignmentList = "2B030_TopButtonAssignmentList", .taskData = modelTaskData},
              {.controlId = 0xd7, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton",
               .customList = kMiddleButtonCustomList},
              // The top button has no custom-gesture list of its own: the middle button's.
              {.gestureSettingsId = 20400, .controlId = 264, .name = "UnicodeEmojiMenu",
               .customList = kMiddleButtonCustomList},
              {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
               .variant = GestureVariant::FnAppNavigationFirst, .customList = kFnCustomGestureList},
          },
  };
  return table;
}

const PerDeviceClassRow& dev6530Class() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev6530Implementation",
      .pseudoId = 0x6530,
      .modelIds = {0x2B030},
      .lockedProfileKeys = {"trackingSpeed", "scrollingSpeed", "scrollDirectionNatural"},
      .defaults = &dev6530Defaults(),
  };
  return row;
}

// What a plug-in's application profile sets: the two buttons and their gesture settings.
const PluginProfileControls& dev6530PluginProfile() {
  static const PluginProfileControls profile{.controls = {0x52, 0x108}, .gestureSettingsControls = {10082, 20400}};
  return profile;
}

}  // namespace

bool enterQB1B04_Dev6530Classes(PerDeviceClasses& classes) {
  return classes.add(dev6530Class(), pluginProfileMouseMaker(dev6530PluginProfile()));
}

}  // namespace assignments
