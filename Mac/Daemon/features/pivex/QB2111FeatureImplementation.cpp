/*
 * Turns the saved wheel settings into ratchet commands for the device's 0x2111 feature, and
 * supplies default settings from what the device reports. Connecting looks up the feature and,
 * unless the device kept its settings, drops what was remembered about it. Applying settings then
 * passes a series of early exits: unchanged keys, no special-keys implementation, no feature,
 * unchanged parameters. What remains goes with the device's current state to commandFor, which
 * decides whether a write is needed at all. The special-keys implementation matters because button
 * assignments decide who controls the wheel mode.
 */
#include "Mac/Daemon/features/pivex/QB2111FeatureImplementation.h"

#include "Mac/Common/OtherAdditions/ScopeTimer.h"
#include "Mac/Daemon/features/QBDivertedControlsQuestions.h"

namespace {
constexpr const char* kTag = QB2111FeatureImplementation::kClassName;
}  // namespace

QB2111FeatureImplementation::QB2111FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2111FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%x",
              static_cast<void*>(this), device.modelId());
  // Construction counts as a connection that retained nothing, so the feature is looked up before
  // the first settings arrive.
  onConnected(false);
  corv::trace(kTag, 3, "There are %d instances of QB2111FeatureImplementation.", liveInstances().load());
}

QB2111FeatureImplementation::~QB2111FeatureImplementation() { deInit(); }

void QB2111FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2111FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  // A device that lost its settings must be written again even if the saved settings are the same.
  // Left in place, cachedPivexParameters_ would match and setupDevicePidDictContext would return
  // without sending anything.
  if (!settingsRetained) {
    corv::trace(kTag, 3, "-- clearing properties cache.");
    resetCachedProperties();
    cachedPivexParameters_.reset();
  }
  lookUpFeature();
}

// Defaults come in three grades: the device's own capabilities, fixed values when that query
// fails, and zeros with tunable torque off when the feature is absent. The dictionary argument is
// ignored.
std::optional<plist::Dictionary> QB2111FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  lookUpFeature();
  int threshold = 0, torque = 0;
  bool tunable = false;
  std::uint32_t mode = kFreeSpin;
  if (const auto& pivex = feature()) {
    bool supported = false;
    vurov::Byte defaultThreshold = 0, defaultTorque = 0, byte3 = 0;
    if (pivex->GetCapabilities(&supported, &defaultThreshold, &defaultTorque, &byte3)) {
      tunable = supported;
      threshold = defaultThreshold;
      torque = defaultTorque;
    } else {
      tunable = true;
      threshold = 10;
      torque = 60;
    }
    std::uint32_t current = 0;
    vurov::Byte currentThreshold = 0, currentTorque = 0;
    // Only the mode is kept from this read; the threshold and torque defaults stay those chosen
    // above. If the read fails, the mode stays kFreeSpin.
    if (pivex->GetRatchetControlMode(&current, &currentThreshold, &currentTorque)) mode = current;
  }
  return plist::Dictionary{{kDaemonKeyPivex, true},
                           {kDaemonKeyPivexAutoDisengageValue, threshold},
                           {kDaemonKeyPivexWheelMode, 1},
                           {kDaemonKeyTunableTorque, tunable},
                           {kDaemonKeyCurrentTunableTorque, torque},
                           {wheel_mode_switch::kButtonWheelModeKey, static_cast<std::int64_t>(mode)}};
}

// Compares the wanted state with the current one and returns nullopt when they already agree. For
// example, with manual shift and enabled, threshold 10 and torque 60 against a current threshold
// of 20 and torque 60 gives the current mode with 10 and 60; against 10 and 60 it gives nothing.
std::optional<QB2111FeatureImplementation::Ratchet> QB2111FeatureImplementation::commandFor(
    bool manualShift, bool enabled, int wheelMode, std::uint8_t threshold, std::uint8_t torque, const Ratchet& current) {
  if (manualShift) {
    // The device's mode stays.
    if (enabled) {
      if (threshold == current.threshold && torque == current.torque) return std::nullopt;
      return Ratchet{current.mode, threshold, torque};
    }
    // Disabled under manual shift is expressed through the threshold kAlwaysRatchet, since the
    // mode itself must not be touched here.
    if (current.threshold == kAlwaysRatchet && torque == current.torque) return std::nullopt;
    return Ratchet{current.mode, kAlwaysRatchet, torque};
  }
  if (enabled) {
    if (current == Ratchet{kRatchet, threshold, torque}) return std::nullopt;
    return Ratchet{kRatchet, threshold, torque};
  }
  // wheelMode counts only when there is no manual shift and the feature is disabled. Free spin
  // carries zero for threshold and torque, whatever the settings hold.
  if (wheelMode == kFreeSpin) {
    if (current == Ratchet{kFreeSpin, 0, 0}) return std::nullopt;
    return Ratchet{kFreeSpin, 0, 0};
  }
  if (wheelMode == kRatchet) {
    if (current == Ratchet{kRatchet, kAlwaysRatchet, torque}) return std::nullopt;
    return Ratchet{kRatchet, kAlwaysRatchet, torque};
  }
  // Any other wheel mode value sends nothing.
  return std::nullopt;
}

void QB2111FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int) {
  FeatureDeviceServices& device = featureDevice();
  plist::Dictionary& properties = device.deviceProperties();
  // The first call always goes on and sets the flag; once it is set, settings of the Fn group are
  // skipped here.
  if (properties.getBool(kConnectedWhenFnWasPressed) &&
      deviceSettings.getString(kDaemonKeyCurrentSettingsGroup) == kDaemonKeySettingsGroupFn)
    return;
  properties.set(kConnectedWhenFnWasPressed, true);

  if (!needSetupDeviceForKeysInDictionary(
          {kDaemonKeyPivex, kDaemonKeyPivexAutoDisengageValue, kDaemonKeyPivexWheelMode, kDaemonKeyControlIDPreferences,
           kDaemonKeyTunableTorque, kDaemonKeyCurrentTunableTorque, wheel_mode_switch::kButtonWheelModeKey},
          deviceSettings)) {
    corv::trace(kTag, 3, "-- no 2111 settings have changed. No need to apply settings to the device");
    return;
  }
  // The pointer is null both when no implementation exists and when it does not offer this
  // interface; either way the button state is unknown and nothing is applied.
  auto* specialKeys =
      dynamic_cast<QBDivertedControlsQuestions*>(device.getFeatureImplementationForFeatureID(kSpecialKeysFeatureID));
  if (!specialKeys) {
    corv::trace(kTag, 0, "%s - could not obtain QB1B04FeatureImplementation! Exiting.", kTag);
    return;
  }
  bool withTask = false, diverted = false, remapped = false, remappedTo = false;
  {
    ScopeTimer timer("-- getting button diverted/remapped info");
    withTask = specialKeys->isThereAButtonWithTask(wheel_mode_switch::kTask);
    diverted = specialKeys->isButtonDiverted(kWheelModeShiftControl);
    remapped = specialKeys->isButtonRemapped(kWheelModeShiftControl);
    remappedTo = specialKeys->isThereAButtonRemappedTo(kWheelModeShiftControl);
  }
  // True when a button can shift the wheel mode: the control is neither diverted nor remapped,
  // some button has the task, or another button is remapped to the control. A control that is
  // diverted, with no task and no button remapped to it, gives false.
  const bool manualShift = (!diverted && !remapped) || withTask || remappedTo;

  const bool enabled = deviceSettings.getBool(kDaemonKeyPivex);
  // Only the low byte is kept, so 266 becomes 10.
  const auto threshold = static_cast<std::uint8_t>(deviceSettings.getInteger(kDaemonKeyPivexAutoDisengageValue) & 0xFF);
  const auto wheelMode = static_cast<int>(deviceSettings.getInteger(kDaemonKeyPivexWheelMode));
  const auto buttonWheelMode = deviceSettings.getInteger(wheel_mode_switch::kButtonWheelModeKey);
  const bool tunable = deviceSettings.getBool(kDaemonKeyTunableTorque);
  const auto torque =
      static_cast<std::uint8_t>(tunable ? deviceSettings.getInteger(kDaemonKeyCurrentTunableTorque) & 0xFF : 0);

  const auto& pivex = feature();
  if (!pivex) {
    corv::trace(kTag, 0, "[QB2111FeatureImplementation::setupDevice] - no 0x2111 feature available.");
    return;
  }
  // These values remain if the read below fails, and commandFor then compares against them.
  Ratchet current{0, kAlwaysRatchet, kAlwaysRatchet};
  {
    std::uint32_t mode = 0;
    vurov::Byte currentThreshold = 0, currentTorque = 0;
    if (pivex->GetRatchetControlMode(&mode, &currentThreshold, &currentTorque))
      current = Ratchet{mode, currentThreshold, currentTorque};
  }
  // Everything that shapes the command is gathered for comparison with the previous run. Under
  // manual shift the button mode entry holds the device's current mode, so a shift made on the
  // device makes the dictionary differ even when the settings do not.
  const plist::Dictionary parameters{
      {"manualShift", manualShift},
      {"pivexEnabled", enabled},
      {"pivexThreshold", static_cast<std::int64_t>(deviceSettings.getInteger(kDaemonKeyPivexAutoDisengageValue))},
      {"pivexWheelMode", wheelMode},
      {"tunableTorqueSupported", tunable},
      {"currentTunableTorque", static_cast<std::int64_t>(deviceSettings.getInteger(kDaemonKeyCurrentTunableTorque))},
      {wheel_mode_switch::kButtonWheelModeKey, manualShift ? static_cast<std::int64_t>(current.mode) : buttonWheelMode},
      {"WheelMode", buttonWheelMode}};
  if (cachedPivexParameters_ == parameters) {
    corv::trace(kTag, 3, "-- no 2111 Pivex parameters have changed. No need to apply Pivex settings to the device");
    return;
  }
  // Remembered even when commandFor then finds nothing to send, so the same parameters stop at the
  // check above next time.
  cachedPivexParameters_ = parameters;
  corv::trace(kTag, 3, "Pivex Enabled: %d / Manual Shift Assigned: %d / Ratchet remapped: %d / current mode: %u",
              enabled ? 1 : 0, manualShift ? 1 : 0, remapped ? 1 : 0, current.mode);
  const auto command = commandFor(manualShift, enabled, wheelMode, threshold, torque, current);
  if (!command) return;
  if (command->mode == kFreeSpin && !manualShift)
    corv::trace(kTag, 3, "Applying ratchet mode: 1 (free spin), threshold = 0x00 (unchanged), tunable torque = 0x00");
  else
    corv::trace(kTag, 3, "Applying ratchet mode: %u%s, threshold = %d, tunable torque = %d", command->mode,
                command->mode == kRatchet ? " (ratchet)" : "", command->threshold, command->torque);
  pivex->SetRatchetControlMode(command->mode, command->threshold, command->torque, nullptr, nullptr, nullptr);
}
