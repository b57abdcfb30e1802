#pragma once
// What the application and its settings-interface server call of the agent's device
// manager and its device objects. The device layer (Mac/Daemon/devices) implements this
// over its manager; tests use FakeAgentDeviceManager. Everything here is called on the
// main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace vurov {
class IDevice;
}

namespace agent {

// Receives what the device manager reports (the agent's events implement it, and the
// settings-interface server takes them; the manager is handed one when it is attached).
class AgentDeviceEvents;

class AgentDeviceManagerAccess {
 public:
  // One live device object of the device library's devices.
  class DeviceObject {
   public:
    virtual ~DeviceObject() = default;

    virtual std::uint32_t modelId() const = 0;
    virtual std::uint32_t productId() const = 0;
    virtual std::uint32_t unitId() const = 0;
    virtual std::uint32_t extendedModelId() const = 0;
    // 1 Bluetooth, 2 and 4 receiver, 3 USB, 5 newer receiver family.
    virtual std::int32_t busType() const = 0;
    virtual std::string devicePath() const = 0;
    virtual bool isConnected() const = 0;
    virtual std::string deviceName() const = 0;
    virtual std::string deviceSerialNumber() const = 0;
    virtual std::string fwVersionString() const = 0;
    virtual bool isVelmorSupport() const = 0;
    // "ble" or "bluetooth" for Bluetooth, "kestrin" for the newer receiver family, else
    // the bus type's text in lower case.
    virtual std::string busTypeStringAnalytics() const = 0;
    virtual std::int32_t currentHostIndex() const = 0;
    virtual std::int32_t pairedHostIndex() const = 0;

    // Whether the object has a feature implementation for the feature id.
    virtual bool hasFeatureImplementation(std::uint16_t featureId) const = 0;
    // The pointer-speed features' conversion (0x2205, else 0x2201); nullopt without both.
    virtual std::optional<std::uint16_t> convertedSpeed(std::int32_t speed) const = 0;
    // Battery of 0x1000 (else 0x1004): levels, level, percentage, charging.
    struct Battery {
      std::uint32_t numberOfLevels = 0;
      std::uint32_t level = 0;
      std::uint32_t percentage = 0;
      bool charging = false;
    };
    virtual std::optional<Battery> lastReadBattery() const = 0;
    // Type and filtered name from 0x0005; nullopt without it.
    struct TypeAndName {
      std::int32_t type = 0;
      std::string name;
    };
    virtual std::optional<TypeAndName> typeAndName() const = 0;

    // Application profiles and their settings.
    virtual plist::Array profilesList() const = 0;
    virtual bool addProfileWithNameWithBundleIdWithAppPath(const std::string& name, const std::string& bundleId,
                                                           const std::string& appPath) = 0;
    virtual bool removeProfileWithAppPath(const std::string& appPath) = 0;
    virtual plist::Dictionary getDeviceSettingsForAppPathForSettingsGroup(const std::string& appPath,
                                                                          const std::string& group) = 0;
    virtual void updateDeviceSettingsForAppPathForSettingsGroup(const plist::Dictionary& settings,
                                                                const std::string& appPath,
                                                                const std::string& group) = 0;
    virtual std::optional<plist::Dictionary> currentDeviceSettings() const = 0;
    // What a restore asks of the device: the settings of one application profile built from
    // `preferences` over `stored` for a settings group, those settings without what does not
    // belong in a profile, and plug-in profiles renamed after their manifests. A device
    // without profile groups answers the stored settings as they are and renames nothing.
    virtual plist::Dictionary applicationSpecificSettingsForAppPathForSettingsGroupWithExistingSettings(
        const plist::Dictionary& /*preferences*/, const std::string& /*appPath*/, const std::string& /*group*/,
        const plist::Dictionary& stored) const {
      return stored;
    }
    virtual plist::Dictionary purifyProfileSettings(const plist::Dictionary& settings) const { return settings; }
    virtual void preventUniqueProfileNames() {}
    // Puts the assignments of a plug-in's application profile back to the plug-in's
    // defaults and registers the device's own plug-ins again.
    virtual void restorePluginAssignmentsToDefault(const std::string& pluginGuid, const std::string& appPath) = 0;
    // Configures the device from the global and its own settings.
    virtual void setupDevicePidDictContext(const plist::Dictionary& global, const plist::Dictionary& settings,
                                           std::int32_t context) = 0;

    // Runs `work`, which may wait for the device, where it leaves the main loop free: as one
    // of the object's passes, behind those under way. Dropped unrun when the object goes
    // first. Objects without passes run it at once.
    virtual void runAsPass(std::function<void()> work) { work(); }

    virtual bool capsLockState() const = 0;
    virtual bool isCapsLockMenuBarIconEnabled() const = 0;
    // The library's device behind the object; empty when none.
    virtual std::shared_ptr<vurov::IDevice> internalDevicePtr() const = 0;
  };
  using DeviceRef = std::shared_ptr<DeviceObject>;

  // A device the library knows, as the update checks list them.
  struct LibraryDevice {
    std::uint64_t deviceId = 0;
    std::string fwVersion;
    std::int32_t busType = 0;
  };

  virtual ~AgentDeviceManagerAccess() = default;

  // Starts the manager; from now on it reports to `events` on the main thread.
  virtual void attach(AgentDeviceEvents& events) = 0;
  // Stops reporting; called before the device library shuts down.
  virtual void detach() = 0;

  // -- Manager
  virtual void filterOutPid(std::uint32_t pid) = 0;
  virtual bool handleHalvetDevicesWithDext() const = 0;
  virtual bool isSupportedHalvetDevice(std::uint32_t pid) const = 0;
  virtual std::map<std::uint32_t, std::string> halvetDevicesMap() const = 0;
  virtual std::map<std::uint32_t, std::string> newNonBrivelDevicesMap() const = 0;
  virtual void readAmbrelFile() = 0;
  virtual void refreshHalvetDevices() = 0;
  virtual void readNewNonBrivelFile() = 0;
  virtual void refreshNewNonBrivelDevices() = 0;
  virtual void setActive(bool active) = 0;
  virtual void suspendVurovRunloopEvents() = 0;
  virtual void resumeVurovRunloopEvents() = 0;
  // The agent's end: no library event reaches the main loop again, and those held there
  // let go of what they carry.
  virtual void stopVurovRunloopEvents() = 0;

  // -- Device objects
  // Every live device object (the successor-product manager's `devices` list).
  virtual std::vector<DeviceRef> devices() const = 0;
  // The live object of the model (and unit, when the model has several), else a temporary
  // object for a generic device, else none.
  virtual DeviceRef dravikDeviceFromModelIdUnitId(std::uint32_t modelId, std::uint32_t unitId) = 0;
  // The same, matching the bus type when it is not 0; no temporary object when asked.
  virtual DeviceRef dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(std::uint32_t modelId, std::uint32_t unitId,
                                                                      std::int32_t busType, bool noTempObject) = 0;
  virtual void updateDeviceSettingsForCurrentOS() = 0;
  // Whether the device class of the product id asks for a device data package update.
  virtual bool requiresDevicePackageUpdate(std::uint32_t pid, std::uint32_t extendedModelId) = 0;
  // Whether a caller may name the model id: a product the support rules name (the bare
  // product id, or with the transport bits above it), or the model id of a live device
  // object (generic device support).
  virtual bool servesModelId(std::uint32_t modelId) const = 0;

  // -- The library's devices, for the update checks
  virtual std::vector<std::uint64_t> allDeviceIDs() const = 0;
  virtual std::vector<LibraryDevice> allDevices() const = 0;

  // -- The FileVault notice manager: 1 at start, 2 after an update, 3 on arrival.
  virtual void fileVaultSetState(int state) = 0;
  virtual void fileVaultDeInit() = 0;
  virtual void fileVaultShowUserNotificationForDevice(DeviceObject& device) = 0;
};

// What the device manager tells the agent, on the main thread.
class AgentDeviceEvents {
 public:
  using DeviceObject = AgentDeviceManagerAccess::DeviceObject;

  virtual ~AgentDeviceEvents() = default;
  virtual void addDevice(DeviceObject& device) = 0;
  virtual void removeDevice(DeviceObject& device) = 0;
  virtual void updateConnectionStateConn(DeviceObject& device, bool connected) = 0;
  // The device left its requests unanswered and gets none for a while (true), or again (false).
  virtual void updateDeviceUnresponsive(DeviceObject& device, bool unresponsive) = 0;
  virtual void updateDeviceCapabilitiesAddRemove(DeviceObject& device, std::uint64_t add, std::uint64_t remove) = 0;
  virtual void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(
      std::uint32_t oldPid, std::uint32_t modelId, std::uint32_t extendedModelId, std::uint32_t unitId,
      const std::string& serial) = 0;
  // A battery reading of a device changed (the record then decides about a notice).
  virtual void batteryChanged(DeviceObject& device) = 0;
  // A receiver arrived: {"pid", "version", "busType"}.
  virtual void processReceiver(const plist::Dictionary& receiver) = 0;
  // A device connected: the account verification check may run.
  virtual void checkIfUserIsVerified() = 0;
  // Whether the plug-in host runs in developer mode (the device objects then offer every
  // plug-in's profiles, not only the approved ones').
  virtual bool isDeveloperMode() { return false; }
  virtual void maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool driverMissing) = 0;
  // The device notification (types 0, 1 and 7 are posted by device objects too).
  virtual void postDaemonNotification(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                                      std::uint32_t extendedModelId, const plist::Dictionary* data) = 0;
};

}  // namespace agent
