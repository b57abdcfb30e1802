#include "Mac/Daemon/features/QB40A3FeatureImplementation.h"

#include <algorithm>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/features/FeatureReportSink.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {
constexpr const char* kTag = QB40A3FeatureImplementation::kClassName;
}  // namespace

const std::vector<std::uint32_t>& QB40A3FeatureImplementation::fnLockNoticeModels() {
  static const std::vector<std::uint32_t> models{0x6B35B, 0x6B361, 0x2B363, 0x6B359, 0x2B364,
                                                 0x2B365, 0x2B36A, 0x2B36E, 0x2B369};
  return models;
}

void QB40A3FeatureImplementation::onConnected(bool settingsRetained) {
  clearCacheUnlessSettingsRetained(settingsRetained);
  if (!subscribeListener()) return;
  FeatureDeviceServices& device = featureDevice();
  vurov::Byte host = kCurrentHost;
  bool inverted = false, byDefault = false;
  if (!feature()->GetGlobalFnInversion(host, inverted, byDefault, nullptr)) {
    corv::trace(kTag, 0, "QB40A3FeatureImplementation: model Id = 0x%08x, error getting fn inversion state from device!",
                device.modelId());
    return;
  }
  corv::trace(kTag, 3, "QB40A3FeatureImplementation: model Id = 0x%08x, inversion state = %d, inversion default state = %d",
              device.modelId(), inverted ? 1 : 0, byDefault ? 1 : 0);
  const auto stored = device.settingsStore().settingsSnapshotByDevicePidUnitId(device.modelId(), device.unitId());
  if (!stored || !stored->contains(kDaemonKeyFnKeyInversion)) {
    corv::trace(kTag, 0,
                "[QB40A3FeatureImplementation::setupDevice] configuration error for kDaemonKeyFnKeyInversion (missing "
                "key).");
    return;
  }
  if (inverted == !stored->getBool(kDaemonKeyFnKeyInversion)) return;
  corv::trace(kTag, 3,
              "-- fnInversion state on device has changed compared to our own cached value. Updating settings and "
              "notifying UI.");
  // Nobody pressed Fn lock: the setting follows the keyboard without a notice.
  takeDeviceState(host, inverted);
}

void QB40A3FeatureImplementation::onFLockChangeHostIndexInversionStateInversionDefaultStateInversionCapabilitiesMask(
    short hostIndex, bool inversionState, bool, int) {
  const bool useStandard = takeDeviceState(hostIndex, inversionState);
  const auto& models = fnLockNoticeModels();
  if (std::find(models.begin(), models.end(), featureDevice().modelId()) == models.end()) return;
  QBFeatureNotice notice;
  notice.kind = QBFeatureNotice::Kind::FunctionalLock;
  notice.value = useStandard ? 1 : 0;
  if (!featureDevice().featureServices().postNotice(notice))
    corv::trace(kTag, 0, "[QB40A3FeatureImplementation onFLockChangeHostIndex] ERROR -- Fn lock OSD not handled!\n");
}

bool QB40A3FeatureImplementation::takeDeviceState(short hostIndex, bool inversionState) {
  corv::trace(kTag, 3, "[QB40A3FeatureImplementation onFLockChangeHostIndex: %d inversionState]", hostIndex);
  const bool useStandard = !inversionState;
  const plist::Dictionary changed{{kDaemonKeyFnKeyInversion, useStandard}};
  if (needSetupDeviceForKeysInDictionary({kDaemonKeyFnKeyInversion}, changed))
    corv::trace(kTag, 3, "-- 40A3 settings have changed. Updating write cache.");
  else
    corv::trace(kTag, 3, "-- No 40A3 settings have changed. No need to update write cache.");
  FeatureDeviceServices& device = featureDevice();
  device.settingsStore().updateSettingsByDevicePidUnitIdPreferences(device.modelId(), device.unitId(), changed);
  corv::trace(kTag, 3, "[QB40A3FeatureImplementation onFLockChangeHostIndex] posting notification: %s",
              useStandard ? "useFKeysAsStandard = 1" : "useFKeysAsStandard = 0");
  featureDevice().agentReports().postDaemonNotificationPidUnitIdExtendedModelIdData(
      kDeviceChangedSettingsNotification, device.modelId(), device.unitId(), device.extendedModelId(), changed);
  return useStandard;
}
