// A mouse with a Pivex button, an app-switch gesture button, middle, back and forward
// buttons and a virtual gesture button; its controls name the settings window's lists,
// and the agent carries out the middle-button and Pivex tasks itself. Application plug-ins
// give its application profiles their own defaults.

#include "Mac/Daemon/assignments/QB1B04_Dev653CImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {
namespace {

constexpr const char* kDivert = "divert";

const DeviceDefaultsTable& dev653CDefaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0xc3, 10195}, {0x52, 10082}, {0xc4, 10196}, {0x53, 20100}, {0x56, 20200},
                                   {0xd7, 20303}},
      .controls =
          {
              {.controlId = 196, .form = ControlForm::NamedList, .defaultTask = 157,
               .assignmentList = "6b025_PivexButtonAssignmentList"},
              {.controlId = 195, .form = ControlForm::NamedList, .defaultTask = 156,
               .assignmentList = "6b025_AppSwitchButtonAssignmentList"},
              {.controlId = 82, .form = ControlForm::NamedList, .defaultTask = 58,
               .assignmentList = "6b025_MiddleButtonAssignmentList"},
              {.controlId = 83, .form = ControlForm::NamedList, .defaultTask = 153,
               .assignmentList = "6b025_BackButtonAssignmentList"},
              {.controlId = 86, .form = ControlForm::NamedList, .defaultTask = 61,
               .assignmentList = "6b025_ForwardButtonAssignmentList"},
              {.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              {.gestureSettingsId = 10196, .controlId = 196, .name = "PivexButton",
               .customList = "6b025_PivexButtonCustomGestureWithCategoriesAssignmentList"},
              {.gestureSettingsId = 10195, .controlId = 195, .name = "QBAppSwitchButtonControlId",
               .customList = "6b025_AppSwitchButtonCustomGestureWithCategoriesAssignmentList"},
              {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton",
               .customList = "6b025_MiddleButtonCustomGestureWithCategoriesAssignmentList"},
              {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId",
               .customList = "6b025_BackButtonCustomGestureWithCategoriesAssignmentList"},
              {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId",
               .customList = "6b025_ForwardButtonCustomGestureWithCategoriesAssignmentList"},
          },
      .fnGroup = {{0x52, 58}, {0xc4, 626}, {0x53, 611}, {0x56, 625}, {20303, 403}},
      .further = {{"currentSettingsGroup", ""}, {"virtualHorizontalScroll", true}},
  };
  return table;
}

}  // namespace

const PluginProfileControls& dev653CPluginProfile() {
  static const PluginProfileControls profile{.controls = {196, 195, 82, 83, 86},
                                             .gestureSettingsControls = {10196, 10195, 10082, 20100, 20200}};
  return profile;
}

const PerDeviceClassRow& dev653CClass() {
  static const PerDeviceClassRow row{
      .className = "QB1B04_Dev653CImplementation",
      .pseudoId = 0x653C,
      .modelIds = {0x6B025},
      .taskTypeChanges = {.removed = {58, 157},
                          .added = {{"0x3a", plist::Dictionary{{"type", kDivert}}},
                                    {"0x9d", plist::Dictionary{{"type", kDivert}}}}},
      .defaults = &dev653CDefaults(),
  };
  return row;
}

bool enterQB1B04_Dev653CClasses(PerDeviceClasses& classes) {
  return classes.add(dev653CClass(), pluginProfileMouseMaker(dev653CPluginProfile()));
}

}  // namespace assignments
