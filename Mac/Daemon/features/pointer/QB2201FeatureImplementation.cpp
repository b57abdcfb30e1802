/*
 * Turns a pointer speed in percent into a resolution that sensor 0 supports and keeps the device
 * at it. The list's ends, its step and the default come from getCapabilities, which has to succeed
 * once before a speed can be converted. A setup pass then picks the speed by the toggle, converts
 * it, compares it with previousDPI_ and writes only a difference. previousDPI_ is thus the link
 * between connecting, setup passes and resets: each of them sets it to what the device is taken to
 * hold. A notification can force the device's own default at any moment, outside the setup path.
 */
#include "Mac/Daemon/features/pointer/QB2201FeatureImplementation.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "Mac/Daemon/features/QBFeatureServices.h"
#include "Mac/Daemon/features/pointer/QBPointerSpeedKeys.h"

using namespace pointer_speed;

namespace {
constexpr const char* kTag = QB2201FeatureImplementation::kClassName;

// The resolution list is read and replaced under one lock for every device.
std::mutex& dpiValuesLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

QB2201FeatureImplementation::QB2201FeatureImplementation(FeatureDeviceServices& device)
    : QBFeatureImplementationFrame(device), deviceNotifications_(device.deviceNotifications()) {
  corv::trace(kTag, 3, "QB2201FeatureImplementation::initWithDevice self = 0x%p, model Id = 0x%08x",
              static_cast<void*>(this), device.modelId());
  // The callback holds a bare this, so the id is kept for the destructor to end the observation
  // before the object goes.
  resetObserver_ = deviceNotifications_.addObserver(
      kResetDPISettingsNotification, [this](const std::string&, QBDravikDevice*, const plist::Dictionary&) {
        resetDPISettings();
      });
  // Connecting from here reads the capabilities at construction, so defaults can usually be
  // derived before the first setup pass.
  onConnected(false);
  corv::trace(kTag, 3, "There are %d instances of QB2201FeatureImplementation.", liveInstances().load());
}

QB2201FeatureImplementation::~QB2201FeatureImplementation() {
  deviceNotifications_.removeObserver(resetObserver_);
  deInit();
}

void QB2201FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 3, "QB2201FeatureImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  // After a reconnect the resolution on the device is unknown. The capabilities are not read again
  // once obtained, so this stays 0 and the next pass with changed settings writes any nonzero
  // resolution.
  previousDPI_ = 0;
  clearCacheUnlessSettingsRetained(settingsRetained);
  if (!feature()) corv::trace(kTag, 3, "QB2201FeatureImplementation: getting 0x2201 feature...");
  lookUpFeature();
  getCapabilities();
}

// The flag is set only at the very end, so a failure at any step leaves it false and the next
// call, from a conversion or from the defaults, tries everything again.
void QB2201FeatureImplementation::getCapabilities() {
  if (gotCapabilities_) {
    corv::trace(kTag, 4, "QB2201FeatureImplementation: already got capabilities");
    return;
  }
  const auto& dpi = feature();
  if (!dpi) {
    corv::trace(kTag, 3, "QB2201FeatureImplementation: feature not present");
    return;
  }
  corv::trace(kTag, 3, "QB2201FeatureImplementation: getting capabilities");
  dpiStep_ = 0;
  {
    // Read without the lock: the read waits for the device, and the setup pass that makes
    // it may give the main loop to another device's setup meanwhile.
    std::vector<std::uint16_t> values;
    unsigned step = 0;
    const bool read = dpi->GetSensorDPIList(&values, &step, 0);
    std::lock_guard<std::mutex> hold(dpiValuesLock());
    // The list is stored before the result is looked at. After a failed or empty read
    // gotCapabilities_ stays false, and that flag keeps the users of front() and back() away from
    // the list.
    dpiValues_ = std::move(values);
    if (!read) {
      corv::trace(kTag, 0, "QB2201FeatureImplementation: GetSensorDPIList failed, err=%d",
                  static_cast<int>(vurov::errcode));
      return;
    }
    dpiStep_ = step;
    if (dpiValues_.empty()) {
      corv::trace(kTag, 0, "[QB2201FeatureImplementation] We got an empty array of dpi_values!");
      return;
    }
  }
  dpiDefault_ = 0;
  if (!dpi->GetDefaultDPI(&dpiDefault_, 0)) {
    corv::trace(kTag, 0, "QB2201FeatureImplementation: GetDefaultDPI failed, err=%d", static_cast<int>(vurov::errcode));
    return;
  }
  // A default of 0 lies below the range and would give a negative percentage: in 400 to 4000 it
  // would come out as -11.
  if (dpiDefault_ == 0) {
    corv::trace(kTag, 3, "QB2201FeatureImplementation: no dpi_default, using 990");
    dpiDefault_ = kSubstituteDefaultDPI;
  }
  // Starting from the device's present resolution lets the first setup pass skip the write when
  // the settings already lead to the same value.
  dpi->GetSensorDPI(&previousDPI_, 0);
  corv::trace(kTag, 3, "QB2201FeatureImplementation: finished getting capabilities");
  gotCapabilities_ = true;
}

// Places the speed linearly in the range and tries each step from the minimum up. With 400 to
// 4000, step 50 and speed 33 the target is about 1588; 1550 is some 38 away and 1600 some 12, so
// 1600 is returned.
std::uint16_t QB2201FeatureImplementation::nearestResolution(double minimum, double maximum, std::uint32_t step,
                                                             std::int32_t speed) {
  const double range = maximum - minimum;
  // The added 1 makes the maximum itself a candidate: a range of 3600 with step 50 has 73
  // candidates, not 72.
  const double count = range / step + 1.0;
  const float product = static_cast<float>(speed) / 100.0f * static_cast<float>(range);
  const double target = minimum + static_cast<double>(product);
  std::int64_t best = std::numeric_limits<std::int32_t>::max();
  std::uint16_t result = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const double candidate = minimum + static_cast<std::uint32_t>(step * i);
    const std::int64_t distance = static_cast<std::int32_t>(std::fabs(target - candidate));
    // Distances are cut to whole numbers and only a strictly smaller one wins, so on a tie the
    // lower resolution stays: a target of 1575 between 1550 and 1600 gives 1550.
    if (distance < best) {
      best = distance;
      result = static_cast<std::uint16_t>(static_cast<std::int64_t>(candidate));
    }
  }
  corv::trace(kTag, 3, "x2201 setting dpi scrolling setting: %d to closest step %f", result, target);
  return result;
}

std::uint16_t QB2201FeatureImplementation::convertedSpeed(std::int32_t speed) {
  if (!gotCapabilities_) getCapabilities();
  if (!gotCapabilities_) return 0;
  // With a step of 0 the candidate count in nearestResolution would be infinite for any range
  // wider than zero, and its loop would not end.
  if (dpiStep_ == 0) {
    corv::trace(kTag, 0, "[QB2201FeatureImplementation] dpi_step is 0. Cannot compute converted speed. Returning 0.");
    return 0;
  }
  double minimum = 0, maximum = 0;
  {
    // The lock covers just the copying of the two ends; the search runs on the copies. The list
    // has entries here, since gotCapabilities_ is set only after a read that was not empty. Its
    // first and last entries are taken as the lowest and highest resolution.
    std::lock_guard<std::mutex> hold(dpiValuesLock());
    minimum = dpiValues_.front();
    maximum = dpiValues_.back();
  }
  return nearestResolution(minimum, maximum, dpiStep_, speed);
}

std::uint16_t QB2201FeatureImplementation::convertedSpeedFromSettingsToggle(const plist::Dictionary* settings,
                                                                            std::int32_t toggle) {
  if (!settings) return 0;
  const char* key = toggle != 0 ? kDaemonKeyDPIAlternateValue : kDaemonKeyTrackingSpeed;
  return convertedSpeed(static_cast<std::int32_t>(integerSetting(*settings, key)));
}

void QB2201FeatureImplementation::setCurrentDPI(std::uint16_t dpi) {
  if (feature()) writeSucceeded(feature()->SetSensorDPI(dpi, 0, 0), "SetSensorDPI");
  featureDevice().deviceProperties()[kCurrentDPIProperty] = static_cast<std::int64_t>(dpi);
}

void QB2201FeatureImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                           const plist::Dictionary& deviceSettings, int context) {
  corv::trace(kTag, 3, "QB2201FeatureImplementation::setupDevice");
  if (!needSetupDeviceForKeysInDictionary({kDaemonKeyDPISwitchToggle, kDaemonKeyTrackingSpeed, kDaemonKeyDPIAlternateValue},
                                          deviceSettings)) {
    corv::trace(kTag, 3, "-- no 2201 settings have changed. No need to apply settings to the device");
    return;
  }
  const auto toggle = static_cast<std::int32_t>(integerSetting(deviceSettings, kDaemonKeyDPISwitchToggle));
  const std::uint16_t dpi = convertedSpeedFromSettingsToggle(&deviceSettings, toggle);
  if (dpi == previousDPI_) return;
  const std::uint16_t old = previousDPI_;
  setCurrentDPI(dpi);
  // Only a change made from the device's button is reported, and only when the earlier resolution
  // is known: after a reconnect old is 0 and would be no real starting point.
  if (context == kDeviceButtonContext && old != 0) {
    FeatureDeviceServices& device = featureDevice();
    featureDevice().featureServices().DPIValueChangedForModeStartEndProductExtendedUnit(
        toggle != 0 ? 1 : 0, old, dpi, device.modelId(), device.extendedModelId(), device.unitId());
  }
  previousDPI_ = dpi;
}

// The inverse of the placing in nearestResolution: a default of 1000 in 400 to 4000 is 600 / 3600,
// or 16.67 percent, and gives 17.
int QB2201FeatureImplementation::defaultSpeedForRange(std::uint16_t minimum, std::uint16_t maximum,
                                                      std::uint16_t defaultDPI) {
  // One resolution only: nothing to place the default in.
  if (maximum == minimum) return kUnknownDefaultSpeed;
  const float share = (static_cast<float>(defaultDPI) - static_cast<float>(minimum)) /
                      (static_cast<float>(maximum) - static_cast<float>(minimum)) * 100.0f;
  return static_cast<int>(std::lround(share));
}

std::optional<plist::Dictionary> QB2201FeatureImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  getCapabilities();
  int speed = kUnknownDefaultSpeed;
  if (gotCapabilities_) {
    std::lock_guard<std::mutex> hold(dpiValuesLock());
    speed = defaultSpeedForRange(dpiValues_.front(), dpiValues_.back(), dpiDefault_);
  } else {
    corv::trace(kTag, 1, "[QB2201FeatureImplementation] Could not obtain capabilities. Defaulting to 50%% pointer speed.");
  }
  // Both speeds start equal, so switching the toggle changes nothing until one of them is set
  // differently.
  return plist::Dictionary{{kDaemonKeyTrackingSpeed, static_cast<double>(speed)},
                           {kDaemonKeyDPIAlternateValue, static_cast<double>(speed)},
                           {kDaemonKeyDPISwitchToggle, 0},
                           {kDaemonKeyDPILastSwitchControlID, 0},
                           {kDaemonKeyDPILastSwitchDirection, "none"},
                           {kDaemonKeyHighResolutionDPICapability, true}};
}

// The feature is looked up anew before use. The sensor count serves as a probe: when it fails or
// is 0, neither the device nor the remembered values are touched.
void QB2201FeatureImplementation::resetDPISettings() {
  dropFeature();
  lookUpFeature();
  const auto& dpi = feature();
  unsigned sensors = 0;
  if (!dpi || !dpi->GetSensorCount(&sensors) || sensors == 0) return;
  dpiDefault_ = 0;
  dpi->GetDefaultDPI(&dpiDefault_, 0);
  setCurrentDPI(dpiDefault_);
  // Remembering the default makes a later setup pass compare with what was written here, not with
  // the resolution from before the reset.
  previousDPI_ = dpiDefault_;
}
