#pragma once
// Pivex with tunable torque (feature 0x2111) for one mouse: writes the wheel's ratchet
// control mode, auto-disengage threshold and torque from the user's settings, taking into
// account whether a button switches the wheel mode by hand (then the device's own mode
// stays). A write is skipped when the device already is in the wanted state; a second
// cache over the derived parameters keeps unchanged choices from being looked at again.
// It owns the wheel-mode switch task wherever the mouse has it, 0x2110 or not: the task's
// presses wait for each other here and write their mode to this feature.

#include <cstdint>
#include <optional>

#include "CrossPlatform/vurov/Source/Feature2111PivexWithTunableTorque.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/pivex/WheelModeSwitch.h"
#include "Mac/Daemon/features/pivex/WheelModeToggles.h"

class QB2111FeatureImplementation
    : public QBFeatureImplementationFrame<QB2111FeatureImplementation, vurov::IFeature2111PivexWithTunableTorque,
                                          QBCachedFeatureImplementation>,
      public WheelModeSwitch {
 public:
  static constexpr int kFeatureID = 0x2111;
  static constexpr const char* kClassName = "QB2111FeatureImplementation";
  static constexpr const char* kDaemonKeyPivex = "pivex";
  static constexpr const char* kDaemonKeyPivexAutoDisengageValue = "pivexAutoDisengage";
  static constexpr const char* kDaemonKeyPivexWheelMode = "pivexWheelMode";
  static constexpr const char* kDaemonKeyTunableTorque = "tunableTorque";
  static constexpr const char* kDaemonKeyCurrentTunableTorque = "currentTunableTorque";
  static constexpr const char* kDaemonKeyControlIDPreferences = "controlIDPreferences";
  static constexpr const char* kDaemonKeyCurrentSettingsGroup = "currentSettingsGroup";
  static constexpr const char* kDaemonKeySettingsGroupFn = "Fn";
  static constexpr const char* kConnectedWhenFnWasPressed = "isConnectedWhenFnWasPressed";
  static constexpr std::uint32_t kWheelModeShiftControl = 0xC4;
  static constexpr int kSpecialKeysFeatureID = 0x1B04;
  enum Mode : std::uint32_t { kFreeSpin = 1, kRatchet = 2 };
  static constexpr std::uint8_t kAlwaysRatchet = 255;

  // What the device holds now, or what is to be written.
  struct Ratchet {
    std::uint32_t mode;
    std::uint8_t threshold;
    std::uint8_t torque;
    bool operator==(const Ratchet&) const = default;
  };
  // The write for a choice against the device's state; none when nothing is to be sent.
  static std::optional<Ratchet> commandFor(bool manualShift, bool enabled, int wheelMode, std::uint8_t threshold,
                                           std::uint8_t torque, const Ratchet& current);

  explicit QB2111FeatureImplementation(FeatureDeviceServices& device);
  ~QB2111FeatureImplementation() override;

  void onConnected(bool settingsRetained) override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;
  WheelModeToggles& wheelModeToggles() override { return toggles_; }

 private:
  // The derived parameters last looked at.
  std::optional<plist::Dictionary> cachedPivexParameters_;
  WheelModeToggles toggles_;
};
