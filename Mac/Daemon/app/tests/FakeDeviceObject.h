#pragma once
// A device object whose answers the test sets.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"

namespace agent::testing {

struct FakeDeviceObject : AgentDeviceManagerAccess::DeviceObject {
  std::uint32_t model = 0, product = 0, unit = 0, extended = 0;
  std::int32_t bus = 2;
  std::string path, name, serial, firmware;
  bool connected = true, velmora = false;
  std::optional<Battery> battery;
  std::optional<TypeAndName> identity;
  int setups = 0;
  std::int32_t lastContext = -1;
  plist::Dictionary settings;
  // A write merges its keys into the settings instead of replacing them, as the agent's
  // settings store does.
  bool mergesWrites = false;

  std::uint32_t modelId() const override { return model; }
  std::uint32_t productId() const override { return product; }
  std::uint32_t unitId() const override { return unit; }
  std::uint32_t extendedModelId() const override { return extended; }
  std::int32_t busType() const override { return bus; }
  std::string devicePath() const override { return path; }
  bool isConnected() const override { return connected; }
  std::string deviceName() const override { return name; }
  std::string deviceSerialNumber() const override { return serial; }
  std::string fwVersionString() const override { return firmware; }
  bool isVelmorSupport() const override { return velmora; }
  std::string busTypeStringAnalytics() const override { return bus == 1 ? "ble" : "tavrin"; }
  std::int32_t currentHost = 1;
  std::int32_t currentHostIndex() const override { return currentHost; }
  // With holdsPasses, work asked for as one of the object's passes waits here until the
  // test runs it (or drops it, as a removal drops the passes not yet run).
  bool holdsPasses = false;
  std::vector<std::function<void()>> heldPasses;
  void runAsPass(std::function<void()> work) override {
    if (holdsPasses)
      heldPasses.push_back(std::move(work));
    else
      work();
  }
  std::int32_t pairedHost = 2;
  std::int32_t pairedHostIndex() const override { return pairedHost; }
  bool hasFeatureImplementation(std::uint16_t id) const override { return id == 0x1000 && battery; }
  std::optional<std::uint16_t> convertedSpeed(std::int32_t speed) const override { return std::uint16_t(speed * 2); }
  std::optional<Battery> lastReadBattery() const override { return battery; }
  std::optional<TypeAndName> typeAndName() const override { return identity; }
  plist::Array profilesList() const override { return {}; }
  bool addProfileWithNameWithBundleIdWithAppPath(const std::string&, const std::string&,
                                                 const std::string&) override {
    return true;
  }
  bool removeProfileWithAppPath(const std::string&) override { return true; }
  // The plug-in and application of each restore of plug-in assignments asked of the object.
  std::vector<std::pair<std::string, std::string>> pluginRestores;
  void restorePluginAssignmentsToDefault(const std::string& pluginGuid, const std::string& appPath) override {
    pluginRestores.emplace_back(pluginGuid, appPath);
  }
  plist::Dictionary getDeviceSettingsForAppPathForSettingsGroup(const std::string&, const std::string&) override {
    return settings;
  }
  void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& s, const std::string&,
                                                      const std::string&) override {
    if (!mergesWrites) {
      settings = s;
      return;
    }
    for (const auto& key : s.keys()) settings.set(key, *s.get(key));
  }
  std::optional<plist::Dictionary> currentDeviceSettings() const override { return settings; }
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, std::int32_t context) override {
    ++setups;
    lastContext = context;
  }
  bool capsLockState() const override { return false; }
  bool isCapsLockMenuBarIconEnabled() const override { return false; }
  std::shared_ptr<vurov::IDevice> internalDevicePtr() const override { return nullptr; }
};

}  // namespace agent::testing
