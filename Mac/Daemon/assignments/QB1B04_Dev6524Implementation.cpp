// The plug-in-profile mouse with Pivex, app-switch, middle, back and forward buttons and
// the Fn gesture (and a second model that is the same class with another model id); its
// buttons name the settings window's lists, and an Fn group puts window tasks on them.

#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/PluginProfileMouseImplementation.h"

namespace assignments {
namespace {

using rows::listed;

constexpr const char* kFnCustomGestureList = "CustomGestureWithCategoriesAssignmentList";

constexpr const char* kBaseClass = "QB1B04_Dev6524Implementation";

GestureSettingsRow withList(std::uint32_t id, std::uint32_t control, const char* name, const char* list) {
  return {.gestureSettingsId = id, .controlId = control, .name = name, .customList = list};
}

const DeviceDefaultsTable& dev6524Defaults() {
  static const DeviceDefaultsTable table{
      .gestureSettingsOfControl = {{0xc3, 10195}, {0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0xc4, 10196},
                                   {0xd7, 20303}},
      .controls =
          {
              listed(0xc4, 157, "6b023_PivexButtonAssignmentList"),
              listed(0xc3, 156, "6b023_AppSwitchButtonAssignmentList"),
              listed(0x52, 58, "6b023_MiddleButtonAssignmentList"),
              listed(0x53, 153, "6b023_BackButtonAssignmentList"),
              listed(0x56, 61, "6b023_ForwardButtonAssignmentList"),
              {.controlId = 0xd7, .form = ControlForm::Fixed, .defaultTask = 156},
          },
      .gestureSettings =
          {
              withList(10196, 196, "PivexButton", "6b023_PivexButtonCustomGestureWithCategoriesAssignmentList"),
              withList(10195, 195, "QBAppSwitchButtonControlId",
                       "6b023_AppSwitchButtonCustomGestureWithCategoriesAssignmentList"),
              withList(10082, 82, "MiddleButton", "6b023_MiddleButtonCustomGestureWithCategoriesAssignmentList"),
              withList(20100, 83, "QBBackAsButton4ControlId",
                       "6b023_BackButtonCustomGestureWithCategoriesAssignmentList"),
              withList(20200, 86, "QBForwardAsButton5ControlId",
                       "6b023_ForwardButtonCustomGestureWithCategoriesAssignmentList"),
              {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
               .variant = GestureVariant::FnAppNavigationFirst, .customList = kFnCustomGestureList},
          },
      .fnGroup = {{0x52, 58}, {0x53, 611}, {0x56, 625}, {0xc4, 626}, {0xc3, 156}, {0x4f4f, 403}},
      .further = {{"currentSettingsGroup", ""}},
  };
  return table;
}

PerDeviceClassRow pluginProfilesMouse(const char* className, int pseudoId, std::uint32_t modelId) {
  return {.className = className,
          .pseudoId = pseudoId,
          .modelIds = {modelId},
          .logClass = kBaseClass,
          .defaults = &dev6524Defaults()};
}

const PerDeviceClassRow& dev6524Class() {
  static const PerDeviceClassRow row = pluginProfilesMouse(kBaseClass, 0x6524, 0x6B023);
  return row;
}

// The second model: the base's defaults, texts and counter under its own id.
const PerDeviceClassRow& dev6525Class() {
  static const PerDeviceClassRow row = pluginProfilesMouse("QB1B04_Dev6525Implementation", 0x6525, 0x2B028);
  return row;
}

// What a plug-in's application profile sets: the five buttons and their gesture settings
// (the virtual gesture button and the Fn gesture get nothing from a plug-in).
const PluginProfileControls& dev6524PluginProfile() {
  static const PluginProfileControls profile{.controls = {0xc4, 0xc3, 0x52, 0x53, 0x56},
                                             .gestureSettingsControls = {10196, 10195, 10082, 20100, 20200}};
  return profile;
}

}  // namespace

bool enterQB1B04_Dev6524Classes(PerDeviceClasses& classes) {
  return classes.add(dev6524Class(), pluginProfileMouseMaker(dev6524PluginProfile())) &&
         classes.add(dev6525Class(), pluginProfileMouseMaker(dev6524PluginProfile()));
}

}  // namespace assignments
