#include "Mac/Daemon/features/QB2110FeatureImplementation.h"

#include <string>
#include <vector>

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/features/QBDivertedControlsQuestions.h"

namespace {
constexpr const char* kTag = QB2110FeatureImplementation::kClassName;
}  // namespace

QB2110FeatureImplementation::QB2110FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2110FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%x",
              static_cast<void*>(this), device.modelId());
  // The handle is looked up before the first setup.
  onConnected(false);
}

std::optional<plist::Dictionary> QB2110FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  return plist::Dictionary{{kDaemonKeyPivex, true}, {kDaemonKeyPivexAutoDisengageValue, 16}, {kDaemonKeyPivexWheelMode, 1}};
}

void QB2110FeatureImplementation::resetBothCaches() {
  resetCachedProperties();
  cachedPivexParameters_.reset();
}

void QB2110FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2110FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (!settingsRetained) {
    corv::trace(kTag, 3, "-- clearing properties cache.");
    resetBothCaches();
  }
  if (!feature()) {
    corv::trace(kTag, 3, "QB2110FeatureImplementation: getting 0x2110 feature...");
    lookUpFeature();
  }
}

std::optional<QB2110FeatureImplementation::Command> QB2110FeatureImplementation::commandFor(bool manualShift,
                                                                                            bool enabled, int threshold,
                                                                                            int wheelMode,
                                                                                            int buttonWheelMode) {
  const auto thresholdByte = static_cast<vurov::Byte>(threshold & 0xFF);
  if (manualShift) {
    const bool chosen = buttonWheelMode == kModeFreeSpin || buttonWheelMode == kModeRatchet;
    return Command{chosen ? static_cast<std::uint32_t>(buttonWheelMode) : kModeUnchanged,
                   enabled ? thresholdByte : kAlwaysRatchet};
  }
  if (enabled) return Command{kModeRatchet, thresholdByte};
  if (wheelMode == kModeFreeSpin) return Command{kModeFreeSpin, kKeepThreshold};
  if (wheelMode == kModeRatchet) return Command{kModeRatchet, kAlwaysRatchet};
  return std::nullopt;
}

void QB2110FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  FeatureDeviceServices& device = featureDevice();
  plist::Dictionary& properties = device.deviceProperties();
  if (properties.getBool(kConnectedWhenFnWasPressed) &&
      deviceSettings.getString(kDaemonKeyCurrentSettingsGroup) == kDaemonKeySettingsGroupFn)
    return;
  properties.set(kConnectedWhenFnWasPressed, true);

  corv::trace(kTag, 3, "QB2110FeatureImplementation::setupDevice");
  std::vector<std::string> keys{kDaemonKeyPivex, kDaemonKeyPivexAutoDisengageValue, kDaemonKeyPivexWheelMode,
                                kDaemonKeyControlIDPreferences};
  // Stored only once the switch task ran.
  if (deviceSettings.contains(wheel_mode_switch::kButtonWheelModeKey))
    keys.push_back(wheel_mode_switch::kButtonWheelModeKey);
  if (!needSetupDeviceForKeysInDictionary(keys, deviceSettings)) {
    corv::trace(kTag, 3, "-- no 2110 settings have changed. No need to apply settings to the device");
    return;
  }
  auto* specialKeys = dynamic_cast<QBDivertedControlsQuestions*>(device.getFeatureImplementationForFeatureID(kSpecialKeysFeatureID));
  if (!specialKeys) {
    corv::trace(kTag, 0, "QB2110Implementation::setupDevice - could not obtain QB1B04FeatureImplementation! Exiting.");
    resetBothCaches();
    return;
  }
  const bool diverted = specialKeys->isButtonDiverted(kWheelModeShiftControl);
  const bool remapped = specialKeys->isButtonRemapped(kWheelModeShiftControl);
  const bool remappedTo = specialKeys->isThereAButtonRemappedTo(kWheelModeShiftControl);
  // A control with the switch task shifts by hand too: through the mode it stores.
  const bool switchTask = specialKeys->isThereAButtonWithTask(wheel_mode_switch::kTask);
  const bool manualShift = remappedTo || (!diverted && !remapped) || switchTask;

  const bool enabled = deviceSettings.getBool(kDaemonKeyPivex);
  const int threshold = static_cast<int>(deviceSettings.getInteger(kDaemonKeyPivexAutoDisengageValue));
  const int wheelMode = static_cast<int>(deviceSettings.getInteger(kDaemonKeyPivexWheelMode));
  const int buttonWheelMode = switchTask
                                  ? static_cast<int>(deviceSettings.getInteger(wheel_mode_switch::kButtonWheelModeKey))
                                  : static_cast<int>(kModeUnchanged);
  corv::trace(kTag, 3, "Pivex Enabled: %d / Manual Shift Assigned: %d / Ratchet remapped: %d", enabled ? 1 : 0,
              manualShift ? 1 : 0, remapped ? 1 : 0);

  const plist::Dictionary parameters{{"manualShift", manualShift},
                                     {"pivexEnabled", enabled},
                                     {"pivexThreshold", threshold},
                                     {"pivexWheelMode", wheelMode},
                                     {wheel_mode_switch::kButtonWheelModeKey, buttonWheelMode}};
  if (cachedPivexParameters_ == parameters) {
    corv::trace(kTag, 3, "-- no 2110 Pivex parameters have changed. No need to apply Pivex settings to the device");
    return;
  }
  cachedPivexParameters_ = parameters;
  const auto command = commandFor(manualShift, enabled, threshold, wheelMode, buttonWheelMode);
  if (!command) return;
  static constexpr const char* kModeNames[] = {"0 (unchanged)", "1 (free spin)", "2 (ratchet)"};
  if (command->autoDisengage == kKeepThreshold && command->mode == kModeFreeSpin)
    corv::trace(kTag, 3, "Applying ratchet mode: 1 (free spin), threshold = 0x00 (unchanged)");
  else
    corv::trace(kTag, 3, "Applying ratchet mode: %s, threshold = %d", kModeNames[command->mode], command->autoDisengage);
  if (!feature()) {
    corv::trace(kTag, 0, "[QB2110FeatureImplementation::setupDevice] - no 0x2110 feature available.");
    resetBothCaches();
    return;
  }
  if (!writeSucceeded(feature()->SetRatchetControlMode(command->mode, command->autoDisengage, 0, nullptr, nullptr, nullptr),
                      "SetRatchetControlMode"))
    resetBothCaches();
}
