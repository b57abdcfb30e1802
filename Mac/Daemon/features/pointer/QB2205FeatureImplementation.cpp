/*
 * Maps a pointer speed in percent to a scaling word by table lookup, writes it to the device and
 * publishes the same word as a plain multiplier. A setup pass goes from the settings through
 * convertedSpeedFromSettings and scalingForSpeed to the write, then through multiplierForScaling
 * to the device properties. The conversions are static and keep no state, so the outcome depends
 * on the settings alone. Unlike a resolution, the scaling needs nothing read from the device
 * first.
 */
#include "Mac/Daemon/features/pointer/QB2205FeatureImplementation.h"

#include <array>
#include <utility>

#include "Mac/Common/Settings/PointerSpeedDefault.h"
#include "Mac/Daemon/features/pointer/QBPointerSpeedKeys.h"

using namespace pointer_speed;

namespace {
constexpr const char* kTag = QB2205FeatureImplementation::kClassName;

// Upper speed bound (percent) and the scaling value of speeds up to it.
constexpr std::array<std::pair<int, std::uint16_t>, 11> kSpeedTable{{
    {0, 0x0020},
    {10, 0x0030},
    {20, 0x0040},
    {30, 0x0080},
    {40, 0x00C0},
    {50, 0x0100},
    {60, 0x0140},
    {70, 0x0180},
    {80, 0x0200},
    {90, 0x0280},
    {100, 0x0300},
}};
}  // namespace

QB2205FeatureImplementation::QB2205FeatureImplementation(FeatureDeviceServices& device) : QBFeatureImplementationFrame(device) {
  corv::trace(kTag, 3, "QB2205FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%08x",
              static_cast<void*>(this), device.modelId());
  // Looks the feature up at construction, so a setup pass can write without a separate connect
  // call.
  onConnected(false);
  corv::trace(kTag, 3, "There are %d instances of QB2205FeatureImplementation.", liveInstances().load());
}

void QB2205FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2205FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  clearCacheUnlessSettingsRetained(settingsRetained);
  if (!feature()) corv::trace(kTag, 3, "QB2205FeatureImplementation: getting 0x2205 feature...");
  lookUpFeature();
}

std::optional<plist::Dictionary> QB2205FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  // Both speeds start equal, so the toggle has no effect at first, except on the one model that
  // starts in precision mode.
  return plist::Dictionary{{kDaemonKeyTrackingSpeed, pointer_speed_default::kTrackingSpeed},
                           {kDaemonKeyDPIAlternateValue, pointer_speed_default::kTrackingSpeed},
                           {kDaemonKeyDPISwitchToggle, 0},
                           {kDaemonKeyDPILastSwitchControlID, 0},
                           {kDaemonKeyDPILastSwitchDirection, "none"},
                           {kDaemonKeyDPISwitchPrecisionMode, featureDevice().modelId() == kPrecisionModeModel}};
}

// Takes the first row whose bound is not below the speed, so speeds between rows round up: 35
// falls to the row of 40 and gives 0x00C0, a factor of 0.75. This needs the table in ascending
// order. Speeds of 0 or less get the first row, 0x0020; speeds above 100 match no row and get the
// unit factor.
std::uint16_t QB2205FeatureImplementation::scalingForSpeed(std::int32_t speed) {
  for (const auto& [bound, scaling] : kSpeedTable)
    if (bound >= speed) return scaling;
  return kUnitScaling;
}

std::uint16_t QB2205FeatureImplementation::convertedSpeed(std::int32_t speed) { return scalingForSpeed(speed); }

std::uint16_t QB2205FeatureImplementation::convertedSpeedFromSettings(const plist::Dictionary* settings) {
  if (!settings) return 0;
  const std::int64_t toggle = integerSetting(*settings, kDaemonKeyDPISwitchToggle);
  const bool precision = boolSetting(*settings, kDaemonKeyDPISwitchPrecisionMode);
  std::int64_t speed = precision ? kPrecisionSpeed : integerSetting(*settings, kDaemonKeyDPIAlternateValue);
  // Runs last so that it overrides the choice above: precision mode counts only while the toggle
  // is on. It then replaces the alternate speed by 20, which gives 0x0040, a quarter of the normal
  // motion.
  if (toggle == 0) speed = integerSetting(*settings, kDaemonKeyTrackingSpeed);
  return scalingForSpeed(static_cast<std::int32_t>(speed));
}

// The high byte is the whole part and the low byte counts 1/256ths (0.00390625): 0x0180 is 1 +
// 128/256 = 1.5.
double QB2205FeatureImplementation::multiplierForScaling(std::uint16_t scaling) {
  return (scaling & 0xFF) * 0.00390625 + (scaling >> 8);
}

void QB2205FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int context) {
  corv::trace(kTag, 3, "QB2205FeatureImplementation::setupDevice, context=%d", context);
  if (!needSetupDeviceForKeysInDictionary({kDaemonKeyDPISwitchToggle, kDaemonKeyTrackingSpeed,
                                           kDaemonKeyDPIAlternateValue, kDaemonKeyDPISwitchPrecisionMode},
                                          deviceSettings)) {
    corv::trace(kTag, 3, "-- no 2205 settings have changed. No need to apply settings to the device");
    return;
  }
  const std::uint16_t value = convertedSpeedFromSettings(&deviceSettings);
  if (feature()) writeSucceeded(feature()->SetPointerScalingValue(value), "SetPointerScalingValue");
  // Derived from the word sent, not from the percentage, because the table is not linear: 100
  // percent is a factor of 3, 50 percent a factor of 1.
  const double multiplier = multiplierForScaling(value);
  corv::trace(kTag, 3, "-- pointer scaling value: 0x%04x (multiplier: %f)", value, multiplier);
  featureDevice().deviceProperties()[kPointerSpeedMultiplierProperty] = multiplier;
}
