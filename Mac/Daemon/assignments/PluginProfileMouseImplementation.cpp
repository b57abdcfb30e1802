#include "Mac/Daemon/assignments/PluginProfileMouseImplementation.h"

#include "Mac/Daemon/assignments/plugins/PluginAssignmentData.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBPluginHost.h"

namespace assignments {
namespace {

constexpr const char* kAllGroups = "allGroups";

}  // namespace

PluginProfileMouseImplementation::PluginProfileMouseImplementation(QBDravikDevice& device,
                                                                   const PerDeviceClassRow& row,
                                                                   const PluginProfileControls& profile)
    : QBPerDeviceImplementation(device, row), profile_(profile) {}

void PluginProfileMouseImplementation::setupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                                                 const plist::Dictionary& deviceSettings,
                                                                 int context) {
  QBPerDeviceImplementation::setupDevicePidDictContext(globalSettings, deviceSettings, context);
  if (profile_.switchesProfileHandling)
    dravikDevice().pluginHost().ProfilesEnabled(dravikDevice().pluginProfilesEnabledForOneOrMoreDevices());
}

plist::Dictionary PluginProfileMouseImplementation::settingsForPluginApplicationPath(
    const std::string& pluginGuid, const std::string& applicationPath) {
  const plist::Dictionary stored =
      dravikDevice().getDeviceSettingsForAppPathForSettingsGroup(applicationPath, "").value_or(plist::Dictionary());
  PluginMetadataReader reader(dravikDevice().featureServices(), dravikDevice().pluginHost(), dravikDevice().modelId(),
                              pluginGuid);
  return PluginAssignmentData::profileSettings(reader, profile_.controls, profile_.gestureSettingsControls, stored);
}

void PluginProfileMouseImplementation::updateProfileSettingsForPluginWithAppPath(const std::string& pluginGuid,
                                                                                 const std::string& applicationPath) {
  storeProfileSettings(settingsForPluginApplicationPath(pluginGuid, applicationPath), applicationPath, kAllGroups);
}

void PluginProfileMouseImplementation::storeProfileSettings(const plist::Dictionary& settings,
                                                            const std::string& applicationPath,
                                                            const std::string& group) {
  dravikDevice().updateDeviceSettingsForAppPathForSettingsGroup(settings, applicationPath, group);
}

PerDeviceMaker pluginProfileMouseMaker(const PluginProfileControls& profile) {
  return [&profile](QBDravikDevice& device, const PerDeviceClassRow& row) {
    return std::make_shared<PluginProfileMouseImplementation>(device, row, profile);
  };
}

}  // namespace assignments
