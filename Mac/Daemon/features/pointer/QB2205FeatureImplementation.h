#pragma once
// Pointer motion scaling (feature 0x2205) for one device object: the pointer speed of the
// settings (percent) becomes an 8.8 fixed-point factor from a fixed table, written when the
// speed settings changed, and the multiplier published for the gesture handlers.

#include <cstdint>

#include "CrossPlatform/vurov/Source/Feature2205PointerMotionScaling.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB2205FeatureImplementation
    : public QBFeatureImplementationFrame<QB2205FeatureImplementation, vurov::IFeature2205PointerMotionScaling,
                                          QBCachedFeatureImplementation>,
      public QBPointerSpeedConversion {
 public:
  static constexpr int kFeatureID = 0x2205;
  static constexpr const char* kClassName = "QB2205FeatureImplementation";
  static constexpr int kPrecisionSpeed = 20;
  static constexpr std::uint16_t kUnitScaling = 0x0100;
  // The model whose defaults turn precision mode on.
  static constexpr std::uint32_t kPrecisionModeModel = 0x6B01D;

  explicit QB2205FeatureImplementation(FeatureDeviceServices& device);

  void onConnected(bool settingsRetained) override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;

  std::uint16_t convertedSpeed(std::int32_t speed) override;
  static std::uint16_t scalingForSpeed(std::int32_t speed);
  static std::uint16_t convertedSpeedFromSettings(const plist::Dictionary* settings);
  static double multiplierForScaling(std::uint16_t scaling);
};
