#pragma once
// Adjustable sensor resolution (feature 0x2201) for one device object: the pointer speed
// of the settings (percent) becomes the nearest resolution the device's sensor 0 supports,
// written when it differs from the last one and published for the gesture handlers;
// changes made with a device button go to analytics. The device's range and default are
// read once; its default gives the default speed.

#include <cstdint>
#include <mutex>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature2201AdjustableDPI.h"
#include "Mac/Common/Settings/PointerSpeedDefault.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB2201FeatureImplementation
    : public QBFeatureImplementationFrame<QB2201FeatureImplementation, vurov::IFeature2201AdjustableDPI,
                                          QBCachedFeatureImplementation>,
      public QBPointerSpeedConversion {
 public:
  static constexpr int kFeatureID = 0x2201;
  static constexpr const char* kClassName = "QB2201FeatureImplementation";
  static constexpr const char* kResetDPISettingsNotification = "ResetDPISettings";
  static constexpr std::uint16_t kSubstituteDefaultDPI = 990;
  static constexpr int kUnknownDefaultSpeed = static_cast<int>(pointer_speed_default::kTrackingSpeed);

  explicit QB2201FeatureImplementation(FeatureDeviceServices& device);
  ~QB2201FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;

  // Reads the resolution list, default and current resolution once.
  void getCapabilities();
  bool gotCapabilities() const { return gotCapabilities_; }
  // The resolution for a speed; 0 when it cannot be computed.
  std::uint16_t convertedSpeed(std::int32_t speed) override;
  std::uint16_t convertedSpeedFromSettingsToggle(const plist::Dictionary* settings, std::int32_t toggle);
  // Sets sensor 0 back to the device's default resolution.
  void resetDPISettings();

  std::uint16_t previousDPI() const { return previousDPI_; }

  // The speed of a default resolution within a range (single-precision, rounded half away
  // from zero); a range of one value gives the unknown-default speed.
  static int defaultSpeedForRange(std::uint16_t minimum, std::uint16_t maximum, std::uint16_t defaultDPI);
  // The candidate nearest the speed's target in a range with a step.
  static std::uint16_t nearestResolution(double minimum, double maximum, std::uint32_t step, std::int32_t speed);

 private:
  void setCurrentDPI(std::uint16_t dpi);

  bool gotCapabilities_ = false;
  std::uint16_t dpiDefault_ = 0;
  std::uint16_t previousDPI_ = 0;
  std::uint32_t dpiStep_ = 0;
  std::vector<std::uint16_t> dpiValues_;
  // The device object's centre, observed for resolution resets.
  DeviceNotificationCenter& deviceNotifications_;
  DeviceNotificationCenter::ObserverId resetObserver_ = 0;
};
