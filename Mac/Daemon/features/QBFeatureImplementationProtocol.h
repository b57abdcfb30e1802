#pragma once
// The contract between a device object (QBDravikDevice) and each of its feature
// implementations: one object per registered feature id (a Vextor 2.0 feature, or a
// pseudo id 0x6502-0x6545 of a per-device class) whose class accepted the device.
//
// Required operations are pure virtual. Optional ones have a default that means "does
// not answer": an empty optional, or a no-op for operations without a result. The device
// object calls every operation on the main run loop.
//
// Calling order over a device's life: construction (the class's `initWithDevice:`), then
// for each connection onConnected, a setup round (setupDevice... on every implementation,
// then postSetupDevice... on every implementation), repeated on every settings change or
// profile switch, then onDisconnected; finally onDeviceRemoved, once.

#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

class QBDravikDevice;

class QBFeatureImplementationProtocol {
 public:
  virtual ~QBFeatureImplementationProtocol() = default;

  // ---- required ----
  // The class's registered feature id.
  virtual int featureID() const = 0;
  // The class's name, for traces and scope timers.
  virtual const char* className() const = 0;
  // The library removed the device: release subscriptions and timers.
  virtual void onDeviceRemoved() = 0;
  // Writes this implementation's settings to the device.
  virtual void setupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                         const plist::Dictionary& deviceSettings, int context) = 0;
  // After every implementation had setupDevice: work that needs all of them set up.
  virtual void postSetupDevicePidDictContext(const plist::Dictionary& globalSettings,
                                             const plist::Dictionary& deviceSettings, int context) = 0;
  // Every connection, before the setup round that follows it.
  virtual void onConnected(bool settingsRetained) = 0;
  // Every disconnection, before stateful actions are ended.
  virtual void onDisconnected() = 0;
  // The class's default settings keys with their values, or none.
  virtual std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary* existingSettings) = 0;

  // ---- optional ----
  // Keys (strings) and key paths (arrays of strings) to delete on a settings migration.
  virtual std::optional<plist::Array> removedDeviceSettings() { return std::nullopt; }
  // Change entries (a key path whose last element is a one-pair dictionary).
  virtual std::optional<plist::Array> changedDeviceSettings(const plist::Dictionary& /*existing*/) {
    return std::nullopt;
  }
  // Settings that never belong in an application profile: keys, or key paths (arrays of keys).
  virtual std::optional<plist::Array> nonApplicationSpecificSettings() { return std::nullopt; }
  // Initial settings of a new application profile.
  virtual std::optional<plist::Dictionary> defaultNewProfileSettings(const plist::Dictionary& /*deviceSettings*/) {
    return std::nullopt;
  }
  // After the creation pass that created this implementation.
  virtual void postInit() {}
  // Whether enableWriteCaching is answered (the special-keys implementation does).
  virtual bool respondsToEnableWriteCaching() const { return false; }
  virtual void enableWriteCaching(bool /*enabled*/) {}
  virtual void debugDump() {}
  virtual void updateProfileSettingsForPluginWithAppPath(const std::string& /*pluginGuid*/,
                                                         const std::string& /*applicationPath*/) {}
  // Upgrades the stored settings in place; false when the class does not answer.
  virtual bool upgradeSettingsInDictionary(plist::Dictionary& /*settings*/) { return false; }
};
