#include "Mac/Daemon/features/QB1982FeatureImplementation.h"

#include <algorithm>
#include <string>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/FeatureReportSink.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {
using Backlight = vurov::IIFeature1982Backlight;
constexpr const char* kTag = QB1982FeatureImplementation::kClassName;
}  // namespace

const std::vector<std::uint32_t>& QB1982FeatureImplementation::notificationSupportedModels() {
  static const std::vector<std::uint32_t> models{0x6B35B, 0x6B361, 0x2B363, 0x2B36A, 0x2B369, 0x2B36E};
  return models;
}

std::optional<plist::Dictionary> QB1982FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyBacklight, true}, {kDaemonKeyBacklightOsd, true},
                           {kDaemonKeyAllowedBatterySavingMode, true}};
}

void QB1982FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  if (!feature()) {
    corv::trace(kTag, 0, "[QB1982FeatureImplementation::setupDevice] feature1982 is not initialized properly");
    return;
  }
  if (!needSetupDeviceForKeysInDictionary({kDaemonKeyBacklight, kDaemonKeyBacklightOsd, kDaemonKeyAllowedBatterySavingMode},
                                          deviceSettings)) {
    corv::trace(kTag, 3,
                "[QB1982FeatureImplementation::setupDevice] no settings have changed.No need to apply settings to the "
                "device");
    return;
  }
  if (!deviceSettings.contains(kDaemonKeyBacklight)) {
    corv::trace(kTag, 0, "[QB1982FeatureImplementation::setupDevice] configuration error forkDaemonKeyBacklight (missing key).");
    resetCachedProperties();
    return;
  }
  if (!deviceSettings.contains(kDaemonKeyAllowedBatterySavingMode)) {
    corv::trace(kTag, 0,
                "[QB1982FeatureImplementation::setupDevice] configuration error forkDaemonKeyAllowedBatterySavingMode "
                "(missing key).");
    resetCachedProperties();
    return;
  }
  const bool enable = deviceSettings.getBool(kDaemonKeyBacklight);
  const bool powerSave = deviceSettings.getBool(kDaemonKeyAllowedBatterySavingMode);

  Backlight::Configuration config;
  if (!feature()->GetBacklightConfig(&config, nullptr, nullptr)) {
    corv::trace(kTag, 0, "-- could not read backlight configuration from the keyboard. It is probably disconnected.");
    resetCachedProperties();
    return;
  }
  if (static_cast<bool>(config.enable) != enable) {
    corv::trace(kTag, 3, "-- need to set backlight to: %s", enable ? "enabled" : "disabled");
    config.enable = config.option0 = config.option1 = enable ? 1 : 0;
  } else {
    corv::trace(kTag, 3, "-- backlight is already set to desired value in FW (%s).", enable ? "enabled" : "disabled");
  }
  if (static_cast<bool>(config.powerSave) != powerSave) {
    corv::trace(kTag, 3, "-- need to set power saving mode to: %s", powerSave ? "allowed" : "not allowed");
    config.powerSave = powerSave ? 1 : 0;
  } else {
    corv::trace(kTag, 3, "-- power saving mode is already set to desired value in FW.");
  }
  writeSucceeded(feature()->SetBacklightConfig(config, kKeepEffect), "SetBacklightConfig");
  if (deviceSettings.contains(kDaemonKeyBacklightOsd))
    backlightOsd_ = deviceSettings.getBool(kDaemonKeyBacklightOsd);
  else
    corv::trace(kTag, 0,
                "[QB1982FeatureImplementation::setupDevice] configuration error forkDaemonKeyBacklightOsd (missing key).");
}

void QB1982FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "onConnected(settings retained = %d)", settingsRetained ? 1 : 0);
  if (!subscribeListener()) return;
  Backlight::Configuration config;
  if (!feature()->GetBacklightConfig(&config, nullptr, nullptr)) return;
  FeatureDeviceServices& device = featureDevice();
  const auto stored = device.settingsStore().settingsSnapshotByDevicePidUnitId(device.modelId(), device.unitId());
  const bool enable = stored && stored->getBool(kDaemonKeyBacklight);
  const bool powerSave = stored && stored->getBool(kDaemonKeyAllowedBatterySavingMode);
  if (enable == static_cast<bool>(config.enable) && powerSave == static_cast<bool>(config.powerSave)) return;

  const plist::Dictionary adopted{{kDaemonKeyBacklight, static_cast<bool>(config.enable)},
                                  {kDaemonKeyAllowedBatterySavingMode, static_cast<bool>(config.powerSave)}};
  corv::trace(kTag, 3, "-- the keyboard's backlight configuration differs from the settings: adopting it");
  device.settingsStore().updateSettingsByDevicePidUnitIdPreferences(device.modelId(), device.unitId(), adopted);
  featureDevice().agentReports().postDaemonNotificationPidUnitIdExtendedModelIdData(
      kDeviceChangedSettingsNotification, device.modelId(), device.unitId(), device.extendedModelId(), adopted);
}

void QB1982FeatureImplementation::onBacklightInfoEventLevelStatusEffect(short, short level, short status, short) {
  const auto& models = notificationSupportedModels();
  if (std::find(models.begin(), models.end(), featureDevice().modelId()) == models.end()) {
    corv::trace(kTag, 3, "-- model 0x%08x shows no backlight notice", featureDevice().modelId());
    return;
  }
  if (status == 0 || !backlightOsd_) return;
  QBFeatureNotice notice;
  notice.kind = QBFeatureNotice::Kind::FamilyBacklight;
  notice.value = level;
  notice.information = std::to_string(status);
  if (!featureDevice().featureServices().postNotice(notice))
    corv::trace(kTag, 0, "[1982:_sendOsdEvent] ERROR -- Quenby Backlight OSD not handled!\n");
}
