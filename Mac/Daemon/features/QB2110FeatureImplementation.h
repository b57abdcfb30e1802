#pragma once
// Pivex (feature 0x2110) for one mouse: writes the wheel's ratchet control mode and its
// auto-disengage threshold, chosen from the user's Pivex settings and from whether the
// wheel-mode shift button (control 0xC4) keeps its own job. Where a control carries the
// wheel-mode switch task, the mode that task stored (the one the wheel took from the
// task's own write) is what is written. Two caches keep an unchanged choice from being
// written again; a write that fails or cannot be made clears both, so the next setup
// writes. The task's presses for this wheel wait for each other here where the mouse has
// no 0x2111, which owns the task otherwise (wheel_mode_switch::kOwnerFeatureIds).

#include <cstdint>
#include <optional>

#include "CrossPlatform/vurov/Source/Feature2110Pivex.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"
#include "Mac/Daemon/features/pivex/WheelModeSwitch.h"
#include "Mac/Daemon/features/pivex/WheelModeToggles.h"

class QB2110FeatureImplementation
    : public QBFeatureImplementationFrame<QB2110FeatureImplementation, vurov::IFeature2110Pivex,
                                          QBCachedFeatureImplementation>,
      public WheelModeSwitch {
 public:
  static constexpr int kFeatureID = 0x2110;
  static constexpr const char* kClassName = "QB2110FeatureImplementation";
  static constexpr const char* kDaemonKeyPivex = "pivex";
  static constexpr const char* kDaemonKeyPivexAutoDisengageValue = "pivexAutoDisengage";
  static constexpr const char* kDaemonKeyPivexWheelMode = "pivexWheelMode";
  static constexpr const char* kDaemonKeyCurrentSettingsGroup = "currentSettingsGroup";
  static constexpr const char* kDaemonKeySettingsGroupFn = "Fn";
  static constexpr const char* kConnectedWhenFnWasPressed = "isConnectedWhenFnWasPressed";
  static constexpr std::uint32_t kWheelModeShiftControl = 0xC4;
  static constexpr int kSpecialKeysFeatureID = 0x1B04;

  // Ratchet control modes.
  enum Mode : std::uint32_t { kModeUnchanged = 0, kModeFreeSpin = 1, kModeRatchet = 2 };
  // Thresholds: 255 keeps the wheel in ratchet however fast it turns; 0 leaves the
  // device's threshold as it is.
  static constexpr vurov::Byte kAlwaysRatchet = 255;
  static constexpr vurov::Byte kKeepThreshold = 0;

  struct Command {
    std::uint32_t mode;
    vurov::Byte autoDisengage;
    bool operator==(const Command&) const = default;
  };
  // The command for a choice; none when nothing is to be sent. `buttonWheelMode` is the
  // mode the switch task chose (free spin or ratchet), which a manual shift writes; any
  // other value leaves the wheel's mode as it is.
  static std::optional<Command> commandFor(bool manualShift, bool enabled, int threshold, int wheelMode,
                                           int buttonWheelMode = kModeUnchanged);

  explicit QB2110FeatureImplementation(FeatureDeviceServices& device);

  void onConnected(bool settingsRetained) override;
  void setupDevicePidDictContext(const plist::Dictionary& globalSettings, const plist::Dictionary& deviceSettings,
                                 int context) override;
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override;
  WheelModeToggles& wheelModeToggles() override { return toggles_; }

 private:
  void resetBothCaches();

  // The last parameter set written to the device.
  std::optional<plist::Dictionary> cachedPivexParameters_;
  WheelModeToggles toggles_;
};
