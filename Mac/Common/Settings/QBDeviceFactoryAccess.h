#pragma once
// What the settings store asks of the device classes (the device factory): whether a
// product id is supported, its default settings, the key paths to change or remove on a
// merge, its unit-specific keys, its upgrade step and the copy of system preferences
// into new settings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

class QBDeviceFactoryAccess {
 public:
  virtual ~QBDeviceFactoryAccess() = default;

  virtual bool isSupportedPid(std::uint32_t pid) const = 0;
  // The device class's defaults; nullopt when it gives none.
  virtual std::optional<plist::Dictionary> defaultSettingsByPid(std::uint32_t pid, std::uint32_t unitId,
                                                                const plist::Dictionary* existingSettings) = 0;
  // Whether the defaults of the product id and unit can be given now: a device class that
  // gives them from a device's object cannot before that object is whole. Settings made or
  // read while it cannot are not marked as merged, so the defaults join them once it can.
  virtual bool defaultSettingsKnown(std::uint32_t /*pid*/, std::uint32_t /*unitId*/) { return true; }
  // Key paths whose last element is a one-pair dictionary (key and new value).
  virtual plist::Array changedSettingsByPid(std::uint32_t pid, const plist::Dictionary& existingSettings) = 0;
  // Keys (strings) or key paths (arrays) to remove.
  virtual plist::Array removedSettingsByPid(std::uint32_t pid) = 0;
  // The device class's unit-specific keys; empty when it has none.
  virtual std::vector<std::string> unitIdSettingsKeys(std::uint32_t pid) = 0;
  virtual void upgradeSettingsForPid(std::uint32_t pid, plist::Dictionary& settings) = 0;
  virtual void migrateAppleSettingsByPid(std::uint32_t pid, plist::Dictionary& settings) = 0;
};

// Until the device classes are connected: every product id is supported and none gives
// defaults, changes or unit keys.
class QBNoDeviceClasses : public QBDeviceFactoryAccess {
 public:
  bool isSupportedPid(std::uint32_t) const override { return true; }
  std::optional<plist::Dictionary> defaultSettingsByPid(std::uint32_t, std::uint32_t,
                                                        const plist::Dictionary*) override {
    return std::nullopt;
  }
  plist::Array changedSettingsByPid(std::uint32_t, const plist::Dictionary&) override { return {}; }
  plist::Array removedSettingsByPid(std::uint32_t) override { return {}; }
  std::vector<std::string> unitIdSettingsKeys(std::uint32_t) override { return {}; }
  void upgradeSettingsForPid(std::uint32_t, plist::Dictionary&) override {}
  void migrateAppleSettingsByPid(std::uint32_t, plist::Dictionary&) override {}
};
