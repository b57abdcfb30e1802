/*
 * Ties a keyboard's multi-platform feature to the device settings. Connecting builds the
 * QBMultiPlatformInterface and stores the platform names read through it; setup subscribes to
 * events and takes over the user's choice; an event may write the platform again and refresh the
 * names. The choice is kept in stayInThisComputersLayout_, false until a setup brings its key.
 * Without the interface no platform is written and no names are stored.
 */
#include "Mac/Daemon/features/keyboard/QB4531FeatureImplementation.h"

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/FeatureReportSink.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {
constexpr const char* kTag = QB4531FeatureImplementation::kClassName;
}  // namespace

QB4531FeatureImplementation::QB4531FeatureImplementation(FeatureDeviceServices& device)
    : QBListeningFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "There are %d instances of QB4531FeatureImplementation.", liveInstances().load());
}

std::optional<plist::Dictionary> QB4531FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyAlwaysStayInMacKeyboardLayout, true}};
}

void QB4531FeatureImplementation::onConnected(bool settingsRetained) {
  // Without the cached settings the next setup counts its key as changed and writes the platform
  // again, even for the same value.
  clearCacheUnlessSettingsRetained(settingsRetained);
  if (!feature()) {
    lookUpFeature();
    multiPlatformInterface_ =
        QBMultiPlatformInterface::initWithFeatureObject(feature(), featureDevice().featureServices().texts());
  }
  refreshDeviceSettingsWithLatestPlatformInfoShouldNotify(false);
}

void QB4531FeatureImplementation::onDisconnected() {
  unsubscribeListener();
  dropFeature();
  // The interface holds its own reference to the feature, so dropFeature() alone would not release
  // it.
  multiPlatformInterface_.reset();
}

void QB4531FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  if (!feature()) {
    corv::trace(kTag, 0, "[QB4531FeatureImplementation::setupDevice] - no 0x4531 feature available.");
    return;
  }
  // Comes before the checks below, so platform changes are heard even when this setup writes
  // nothing.
  subscribeListener();
  if (!needSetupDeviceForKeysInDictionary({kDaemonKeyAlwaysStayInMacKeyboardLayout}, deviceSettings)) {
    corv::trace(kTag, 3, "-- no 0x4531 settings have changed. No need to apply settings to the device");
    return;
  }
  if (!deviceSettings.contains(kDaemonKeyAlwaysStayInMacKeyboardLayout)) {
    corv::trace(kTag, 0,
                "[QB4531FeatureImplementation::setupDevice] configuration error for "
                "kDaemonKeyAlwaysStayInMacKeyboardLayout (missing key).");
    return;
  }
  stayInThisComputersLayout_ = deviceSettings.getBool(kDaemonKeyAlwaysStayInMacKeyboardLayout);
  if (stayInThisComputersLayout_ && multiPlatformInterface_)
    multiPlatformInterface_->setCurrentHostToPlatform(static_cast<short>(getFirstPlatformIndexForThisComputer()));
  corv::trace(kTag, 3, "-- 'AlwaysStayInMacKeyboardLayout' for device: 0x%08x is: %s", featureDevice().modelId(),
              stayInThisComputersLayout_ ? "enabled" : "disabled");
}

// The position in the platform list is the number the keyboard takes as a platform: flags 0x8000,
// 0x0400, 0 give 1. Callers write the fallback 0 like a match.
int QB4531FeatureImplementation::getFirstPlatformIndexForThisComputer() const {
  int index = 0;
  if (multiPlatformInterface_) {
    const plist::Array& platforms = multiPlatformInterface_->platforms();
    for (std::size_t i = 0; i < platforms.size(); ++i) {
      if (static_cast<std::uint32_t>(platforms[i].readInteger().value_or(0)) & kThisComputersPlatformFlag) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  corv::trace(kTag, 3, "-- first platform index of this computer's layout: %d", index);
  return index;
}

void QB4531FeatureImplementation::onPlatformChangeEventNewHostIndexNewPlatformSettingNewPlatformSource(
    int newHostIndex, int newPlatformSetting, int newPlatformSource) {
  corv::trace(kTag, 3, "QB4531EventsProtocol::onPlatformChangeEvent(host = %d, platform = %d, source = %d)",
              newHostIndex, newPlatformSetting, newPlatformSource);
  // The host as of the last refresh, because this handler refreshes only at its end.
  const int currentHost = multiPlatformInterface_ ? multiPlatformInterface_->currentHostIndex() : -1;
  if (stayInThisComputersLayout_) {
    const int wanted = getFirstPlatformIndexForThisComputer();
    // Both must match for the event to end here, with no refresh and no notification. With host 0
    // in use and platform 1 wanted, event (0, 1) stops, while (0, 2) and (1, 1) write platform 1.
    if (currentHost == newHostIndex && wanted == newPlatformSetting) {
      corv::trace(kTag, 3, "-- current platform index (%d) is already set to %d", newPlatformSetting, wanted);
      corv::trace(kTag, 3, "-- no need to change it!");
      return;
    }
    corv::trace(kTag, 3, "-- current platform index (%d) does not match request Mac platform index (%d). Changing it.",
                newPlatformSetting, wanted);
    if (multiPlatformInterface_) multiPlatformInterface_->setCurrentHostToPlatform(static_cast<short>(wanted));
  }
  // Follows the write, so that the names read back include the platform just set.
  refreshDeviceSettingsWithLatestPlatformInfoShouldNotify(true);
}

plist::Array QB4531FeatureImplementation::platformInformationSettings() const {
  plist::Array names;
  if (!multiPlatformInterface_) return names;
  for (const plist::Value& host : multiPlatformInterface_->hosts()) {
    const plist::Dictionary* entry = host.asDict();
    // An entry that is not a dictionary still takes its place, so that name i belongs to host i.
    names.push_back(entry ? entry->getString("platformName") : std::string());
  }
  return names;
}

void QB4531FeatureImplementation::refreshDeviceSettingsWithLatestPlatformInfoShouldNotify(bool notify) {
  if (multiPlatformInterface_) multiPlatformInterface_->refresh();
  const plist::Array names = platformInformationSettings();
  FeatureDeviceServices& device = featureDevice();
  // Empty without the interface or when no host was read; the names stored before then stay.
  if (names.empty()) {
    corv::trace(kTag, 0, "[QB4531FeatureImplementation::setupDevice] unable to get platformInfo from device.");
  } else {
    device.settingsStore().updateSettingsByDevicePidUnitIdPreferences(
        device.modelId(), device.unitId(), plist::Dictionary{{kDaemonKeyPlatformInfo, names}});
    corv::trace(kTag, 3,
                "[QB4531FeatureImplementation::setupDevice] successfully retrieved and stored platform information.");
  }
  // Comes after the store, so a receiver that reads the settings finds the new names, and is sent
  // even when none could be read.
  if (notify)
    featureDevice().agentReports().postDaemonNotificationPidUnitIdExtendedModelIdVelmoraSupport(
        kPlatformChangedNotification, device.modelId(), device.unitId(), device.extendedModelId(), false);
}
