#include "Mac/Daemon/devices/legacy/LegacyFeatureSetup.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/Settings/SettingsKeys.h"

namespace {

constexpr const char* kTag = "QBSettingsManager";
constexpr int kDebug = 2;

constexpr const char* kCapsLockTask = "osd_capslock";
constexpr const char* kBatteryWarningTask = "osd_warning";
constexpr const char* kDictationTask = "ctrl_task_0081";
constexpr std::int64_t kBatteryWarningPeriodSeconds = 172800;  // 48 hours
constexpr std::uint32_t kLegacyKeyboardAPids[] = {0xB316, 0xB318};

bool boolSetting(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}

std::int64_t integerSetting(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value ? value->readInteger().value_or(0) : 0;
}

// The task of the feature, created when the device has none yet; nullptr when it cannot
// be had or is not of the expected kind.
template <typename Feature>
Feature* ensureFeature(YMHIDDevice& device, std::uint16_t featureId) {
  QBVxr200Feature* feature = device.vxr200GetFeature(featureId);
  if (!feature) {
    corv::trace(kTag, kDebug, "-- adding feature 0x%04x", featureId);
    device.vxr200AddFeature(featureId);
    feature = device.vxr200GetFeature(featureId);
  }
  return dynamic_cast<Feature*>(feature);
}

void setUpBattery(YMHIDDevice& device, std::uint16_t featureId, const plist::Dictionary& global) {
  auto* battery = ensureFeature<QBVxr200FeatureBattery>(device, featureId);
  if (!battery) return;
  battery->setEnableLowBatteryOsd(boolSetting(global, kDaemonGlobalKeyLowBatteryOsd));
  LegacyFeatureSetup::_add_BatteryWarningOSDPeriod(device, kBatteryWarningPeriodSeconds);
}

void setUpFnInversion(YMHIDDevice& device, std::uint16_t featureId, const plist::Dictionary& settings) {
  if (auto* inversion = ensureFeature<QBVxr200FeatureFnInversion>(device, featureId))
    inversion->setFnKeyInversion(boolSetting(settings, "useFKeysAsStandard"));
}

}  // namespace

namespace LegacyFeatureSetup {

void _add_F0005PidDict(YMHIDDevice& device, const plist::Dictionary& settings) {
  auto* nameAndType = ensureFeature<QBVxr200Feature0005>(device, 0x0005);
  if (!nameAndType || !nameAndType->isSupported() || nameAndType->deviceType() != 0) return;
  if (_add_CapsLockOSDPidDict(device, settings)) device.requestStates(1);
}

void _add_F1000GblDict(YMHIDDevice& device, const plist::Dictionary& global) {
  setUpBattery(device, 0x1000, global);
}

void _add_F1004GblDict(YMHIDDevice& device, const plist::Dictionary& global) {
  setUpBattery(device, 0x1004, global);
}

void _add_F1981PidDict(YMHIDDevice& device, const plist::Dictionary& settings) {
  auto* backlight = ensureFeature<QBVxr200Feature1981>(device, 0x1981);
  if (!backlight) return;
  const bool enabled = boolSetting(settings, "enableBacklight");
  const bool hasTimeout = settings.contains("backlightTimeout");
  backlight->setPeriod(enabled && hasTimeout ? integerSetting(settings, "backlightTimeout") : 0);
  backlight->enableOsd(boolSetting(settings, "enableBacklightOsd"));
}

void _add_F40A0PidDict(YMHIDDevice& device, const plist::Dictionary& settings) {
  setUpFnInversion(device, 0x40A0, settings);
}

void _add_F40A2PidDict(YMHIDDevice& device, const plist::Dictionary& settings) {
  setUpFnInversion(device, 0x40A2, settings);
}

void _add_F6110PidDictGblDict(YMHIDDevice& device, const plist::Dictionary& settings,
                                                 const plist::Dictionary& global) {
  QBGestureDevice* gesture = device.gestureDevice();
  if (gesture) gesture->setupDeviceGblSettings(settings, global);
  auto* touch = ensureFeature<QBVxr200Feature6110>(device, 0x6110);
  if (!touch) return;
  if (gesture) touch->setMode(gesture->engineConfigured() ? 3 : 0);
}

void _add_F1B00GblDict(YMHIDDevice& device, const plist::Dictionary& global) {
  auto* specialKeys = ensureFeature<QBVxr200Feature1B00>(device, 0x1B00);
  if (!specialKeys) return;
  specialKeys->enableReportingDaemonKeyEnable(kDaemonGlobalKeyLaunchDictation,
                                              boolSetting(global, kDaemonGlobalKeyLaunchDictation));
  _add_LaunchDictation(device);
}

void _add_F2001PidDict(YMHIDDevice& device, const plist::Dictionary& settings) {
  if (auto* swap = ensureFeature<QBVxr200Feature2001>(device, 0x2001))
    swap->setButtonSwap(integerSetting(settings, "secondaryClickValue") == 4 && boolSetting(settings, "secondaryClick"));
}

bool _add_CapsLockOSDPidDict(YMHIDDevice& device, const plist::Dictionary& settings) {
  bool created = false;
  QBHIDTask* task = device.hidGetTask(kCapsLockTask);
  if (task) {
    corv::trace(kTag, kDebug, "[_add_CapsLockOSD] task exists");
  } else {
    corv::trace(kTag, kDebug, "[_add_CapsLockOSD] task added");
    if (!device.hidAddTask(kCapsLockTask)) return false;
    task = device.hidGetTask(kCapsLockTask);
    created = true;
  }
  auto* capsLock = dynamic_cast<QBHIDTaskOsdCapsLock*>(task);
  if (!capsLock) return false;
  if (device.getMissedEventNotification() & 1u) {
    corv::trace(kTag, kDebug, "[_add_CapsLockOSD] user already used CAPS LOCK");
    capsLock->onDriverEventEnable(device, false);
    device.clrMissedEventNotification(1);
  }
  capsLock->setEnableCapsLockOsd(boolSetting(settings, "enableCapsLockOsd"));
  capsLock->setEnableCapsLockMenuBar(boolSetting(settings, "enableCapsLockMenuBarIcon"));
  return created;
}

bool _add_BatteryWarningOSDPeriod(YMHIDDevice& device, std::int64_t periodSeconds) {
  if (device.hidGetTask(kBatteryWarningTask)) {
    corv::trace(kTag, kDebug, "[_add_BatteryWarningOSD] task exists");
    return false;
  }
  if (device.hidAddTask(kBatteryWarningTask)) {
    corv::trace(kTag, kDebug, "[_add_BatteryWarningOSD] task added");
    if (auto* warning = dynamic_cast<QBHIDTaskOsdBattery*>(device.hidGetTask(kBatteryWarningTask)))
      warning->setLongPeriod(periodSeconds);
  }
  return false;
}

bool _add_LaunchDictation(YMHIDDevice& device) {
  if (!device.hidGetTask(kDictationTask) && device.hidAddTask(kDictationTask))
    corv::trace(kTag, kDebug, "[_add_LaunchDictation] task added");
  return false;
}

void configureCapsLock(QBSettingsManager& store, YMHIDDevice& device) {
  auto settings = store.accessSettingsByDevicePidUnitId(device.productId(), 0);
  if (settings && _add_CapsLockOSDPidDict(device, *settings)) device.requestStates(1);
}

bool IsLegacyKeyboardA(const YMHIDDevice& device) {
  for (std::uint32_t pid : kLegacyKeyboardAPids)
    if (device.productId() == pid) return true;
  return false;
}

}  // namespace LegacyFeatureSetup
