// A mouse with a DPI button whose lamp follows the DPI-switch settings after every settings
// pass. Its buttons and gesture-button settings name the settings window's lists, and its
// application profiles for plug-ins get the plug-in's own defaults.

#include "Mac/Daemon/assignments/QB1B04_Dev651FImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/ControlRows.h"
#include "Mac/Daemon/assignments/FiveButtonMouseRows.h"

namespace assignments {
namespace {

using namespace rows;

constexpr const char* kClassName = "QB1B04_Dev651FImplementation";
constexpr const char* kCustomGestures = "6b01d_CustomGestureAssignmentList";

const DeviceDefaultsTable& dev651FDefaults() {
  static const DeviceDefaultsTable table = [] {
    DeviceDefaultsTable made{
        .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301},
                                     {0xd7, 20303}, {0xed, 20304}},
        .controls =
            {
                listed(91, 63, "6b01d_LeftScrollAssignmentList"),
                listed(93, 64, "6b01d_RightScrollAssignmentList"),
                listed(82, 58, "6b01d_MiddleButtonAssignmentList"),
                listed(83, 153, "6b01d_BackButtonAssignmentList"),
                listed(86, 61, "6b01d_ForwardButtonAssignmentList"),
                listed(237, 196, "DPIChangeButtonAssignmentList"),
                singleTaskWithData(215, 156),
            },
        .gestureSettings = fiveButtonMouseGestureSettings(),
        .fnGroup = {{0x5b, 6}, {0x5d, 5}, {0x52, 4}, {0x53, 2}, {0x56, 1}, {20303, 400}, {0xed, 3}},
        .further = {{"currentSettingsGroup", ""}},
    };
    made.gestureSettings.push_back({.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId",
                                    .variant = GestureVariant::Fn});
    made.gestureSettings.push_back(
        {.gestureSettingsId = 20304, .controlId = 237, .name = "QBDPIChangeGestureControlId"});
    for (auto& gesture : made.gestureSettings) gesture.customList = kCustomGestures;
    return made;
  }();
  return table;
}

// The profile names the Pivex and app-switch buttons, which the model's defaults do not
// list, and leaves out the DPI and virtual gesture buttons.
const PluginProfileControls& dev651FPluginProfile() {
  static const PluginProfileControls profile{.controls = {196, 195, 82, 83, 86, 91, 93},
                                             .gestureSettingsControls = {10196, 10195, 10082, 20100, 20200, 20300,
                                                                         20301},
                                             .switchesProfileHandling = false};
  return profile;
}

}  // namespace

const PerDeviceClassRow& dev651FClass() {
  static const PerDeviceClassRow row{
      .className = kClassName,
      .pseudoId = 0x651F,
      .modelIds = {0x6B01D},
      .defaults = &dev651FDefaults(),
  };
  return row;
}

QB1B04_Dev651FImplementation::QB1B04_Dev651FImplementation(QBDravikDevice& device, const PerDeviceClassRow& row)
    : PluginProfileMouseImplementation(device, row, dev651FPluginProfile()) {}

void QB1B04_Dev651FImplementation::postSetupDevicePidDictContext(const plist::Dictionary&,
                                                                 const plist::Dictionary& deviceSettings, int) {
  corv::trace(kClassName, 2, "%s::postSetupDevice", kClassName);
  followDpiSwitch(lamp(), deviceSettings);
}

DeviceLamp* QB1B04_Dev651FImplementation::lamp() {
  lamp_ = ledControlLamp(dravikDevice());
  return lamp_.get();
}

namespace {}  // namespace

bool enterQB1B04_Dev651FClasses(PerDeviceClasses& classes) {
  return classes.add(dev651FClass(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<QB1B04_Dev651FImplementation>(device, row);
  });
}

}  // namespace assignments
