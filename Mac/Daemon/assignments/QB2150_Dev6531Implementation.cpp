// The thumbwheels of the plug-in-profile mice, accepted by their thumbwheel feature:
// horizontal scrolling by default, volume while Fn is held, every thumbwheel task turning
// two steps a notch. A plug-in's application profile puts the thumbwheel on the plug-in's
// default task with the plug-in's thumbwheel parameters, in the default group.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"
#include "Mac/Daemon/assignments/plugins/PluginAssignmentData.h"
#include "Mac/Daemon/buttons/SettingsIdKey.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/SettingsDictionaries.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

namespace assignments {
namespace {

constexpr std::uint32_t kThumbwheel = 0xff01;
constexpr const char* kThumbwheelName = "ThumbWheel";
constexpr std::int32_t kKeystrokesUpDown = 504;
constexpr double kDxMultiplier = 2.0;

// The thumbwheel tasks that turn with the multiplier, in the order the entries are built.
constexpr const char* kMultipliedTasks[] = {"0x134", "0x12d", "0x12f", "0x12e", "0x130",
                                            "0x131", "0x132", "0x133", "0x195"};

// The keystroke task keeps its handler's default keystrokes and the multiplier in one
// entry, so both the handler and the thumbwheel find their keys.
plist::Value thumbwheelTaskData(QBDravikDevice* device) {
  const plist::Dictionary multiplied{{"dxMultiplier", kDxMultiplier}};
  plist::Dictionary keystrokes;
  const QBGestureHandlerClass* handler = device->gestureHandlers().gestureClassForTask(kKeystrokesUpDown);
  if (handler && handler->respondsToDefaultAssignmentData()) {
    const plist::Value defaults = handler->defaultAssignmentDataForTask(kKeystrokesUpDown);
    if (const plist::Dictionary* entries = defaults.asDict()) keystrokes = *entries;
  }
  keystrokes.set("dxMultiplier", kDxMultiplier);

  plist::Dictionary data{{"0x1f8", std::move(keystrokes)}};
  for (const char* task : kMultipliedTasks) data.set(task, multiplied);
  data.set("0x1f9", multiplied);
  return data;
}

const DeviceDefaultsTable& thumbwheelDefaults() {
  static const DeviceDefaultsTable table{
      .controls = {{.controlId = kThumbwheel, .form = ControlForm::NamedList, .defaultTask = 405,
                    .assignmentList = "6b023_ThumbwheelAssignmentList", .name = kThumbwheelName,
                    .taskData = thumbwheelTaskData}},
      .fnGroup = {{.id = kThumbwheel, .task = 305, .name = kThumbwheelName}},
      .further = {{"thumbwheelSensitivity", 50}, {"currentSettingsGroup", ""}},
  };
  return table;
}

PerDeviceClassRow thumbwheelClass(const char* className, int pseudoId, std::uint32_t modelId) {
  return {.className = className,
          .pseudoId = pseudoId,
          .feature = RequiredFeature::Thumbwheel,
          .modelIds = {modelId},
          .publishesTaskTypes = false,
          .initFormat = "%s self = 0x%x, model Id = 0x%08x",
          .defaults = &thumbwheelDefaults()};
}

class ThumbwheelPluginProfiles : public QBPerDeviceImplementation {
 public:
  using QBPerDeviceImplementation::QBPerDeviceImplementation;

  void updateProfileSettingsForPluginWithAppPath(const std::string& pluginGuid,
                                                 const std::string& applicationPath) override {
    dravikDevice().updateDeviceSettingsForAppPathForSettingsGroup(
        settingsForPluginApplicationPath(pluginGuid, applicationPath), applicationPath, "");
  }

  // The thumbwheel's plug-in task and parameters, with what the profile stores merged in.
  plist::Dictionary settingsForPluginApplicationPath(const std::string& pluginGuid,
                                                     const std::string& applicationPath) {
    const plist::Dictionary stored =
        dravikDevice().getDeviceSettingsForAppPathForSettingsGroup(applicationPath, "").value_or(plist::Dictionary());
    PluginMetadataReader reader(dravikDevice().featureServices(), dravikDevice().pluginHost(), dravikDevice().modelId(),
                              pluginGuid);
    plist::Dictionary thumbwheel{{"currentAssignment", reader.defaultTaskIdForControlId(kThumbwheel)},
                                 {"assignmentData", PluginAssignmentData::thumbwheel(reader)}};
    plist::Dictionary settings{
        {"controlIDPreferences", plist::Dictionary{{settingsIdKey(kThumbwheel), std::move(thumbwheel)}}}};
    settings_dictionaries::mergeMissing(settings, stored);
    return settings;
  }
};

std::shared_ptr<QBFeatureImplementationProtocol> makeThumbwheel(QBDravikDevice& device, const PerDeviceClassRow& row) {
  return std::make_shared<ThumbwheelPluginProfiles>(device, row);
}

const PerDeviceClassRow& dev6531Class() {
  static const PerDeviceClassRow row = thumbwheelClass("QB2150_Dev6531Implementation", 0x6531, 0x6B023);
  return row;
}

const PerDeviceClassRow& dev6532Class() {
  static const PerDeviceClassRow row = thumbwheelClass("QB2150_Dev6532Implementation", 0x6532, 0x2B028);
  return row;
}

}  // namespace

bool enterQB2150_Dev6531Classes(PerDeviceClasses& classes) {
  return classes.add(dev6531Class(), makeThumbwheel) && classes.add(dev6532Class(), makeThumbwheel);
}

}  // namespace assignments
