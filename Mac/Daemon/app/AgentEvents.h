#pragma once
// The agent's events: what the rooms below the composition report upward (the device
// manager's devices, the store's changes, the legacy HID path's devices, the plug-in host's
// and the campaigns' requests) is posted here, and the settings-interface server (the bus
// face) subscribes to it. Made in the agent's core before every room and ended after them
// all, so a room posts whether or not the server exists yet: a report no one takes is
// dropped, as the agent drops it before its server is made and after it has gone.
// The device manager reports through the AgentDeviceEvents it is attached to, this object;
// the account front asks and writes through the AccountAgentServices it is attached to,
// this object too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/account/AccountAgentServices.h"
#include "Mac/Daemon/app/AgentEventChannel.h"
#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Platform/plist/Value.h"

class QBBatteryState;

namespace agent {

class AgentEvents : public AgentDeviceEvents, public AccountAgentServices {
 public:
  // -- The device manager's and the device objects' reports
  AgentEventChannel<DeviceObject&> deviceArrived;
  AgentEventChannel<DeviceObject&> deviceLeft;
  AgentEventChannel<DeviceObject&, bool /*connected*/> connectionChanged;
  AgentEventChannel<DeviceObject&, bool /*unresponsive*/> unresponsiveChanged;
  AgentEventChannel<DeviceObject&, std::uint64_t /*added*/, std::uint64_t /*removed*/> capabilitiesChanged;
  AgentEventChannel<std::uint32_t /*oldPid*/, std::uint32_t /*modelId*/, std::uint32_t /*extendedModelId*/,
                    std::uint32_t /*unitId*/, const std::string& /*serial*/>
      deviceIdentified;
  AgentEventChannel<DeviceObject&> batteryRead;
  // {"pid", "version", "busType"}
  AgentEventChannel<const plist::Dictionary&> receiverArrived;
  // A device connected: the account verification check may run.
  AgentEventChannel<> accountCheckDue;
  // A device of the product id is served without its driver (or with it again).
  AgentEventChannel<std::uint32_t /*pid*/, bool /*driverMissing*/> driverMissingChanged;
  // The device notification, from the device objects and the store.
  AgentEventChannel<std::int64_t /*type*/, std::uint32_t /*pid*/, std::uint32_t /*unitId*/,
                    std::uint32_t /*extendedModelId*/, const plist::Dictionary* /*data*/>
      daemonNotification;
  AgentEventQuestion<bool> developerMode{false};

  // -- The legacy HID path's devices
  AgentEventChannel<> legacyDevicesChanged;
  AgentEventChannel<std::uint32_t /*pid*/, const std::string& /*address*/, std::int32_t /*type*/,
                    const std::string& /*name*/>
      legacyNameAndTypeRead;
  AgentEventChannel<std::uint32_t /*featureId*/, std::uint32_t /*pid*/, const std::string& /*address*/,
                    const ::QBBatteryState&>
      legacyBatteryRead;
  AgentEventChannel<std::uint32_t /*pid*/> legacyPackageUpdateWanted;
  AgentEventQuestion<std::string, std::uint32_t /*pid*/> legacyPackagePath{std::string()};
  // The device library's devices' combined caps lock state and menu-bar icon switch.
  AgentEventQuestion<bool> capsLockState{false};
  AgentEventQuestion<bool> capsLockMenuBarIconEnabled{false};

  // -- The plug-in host's global settings entries, written as the settings window writes them
  AgentEventChannel<const plist::Dictionary&> pluginGlobalSettingsWritten;

  // -- The account front's questions and its restores' settings
  AgentEventQuestion<std::vector<QBDeviceInfoRef>> deviceInfoList{{}};
  AgentEventQuestion<std::optional<std::string>, const std::string& /*requestId*/> callerOfAccountRequest{
      std::nullopt};
  AgentEventQuestion<bool, std::uint32_t /*pid*/> legacyBluetoothProduct{false};
  // A restored device's settings, written as the settings window writes them.
  AgentEventChannel<std::uint32_t /*pid*/, std::uint32_t /*unitId*/, const plist::Dictionary&> restoredSettingsWritten;

  // -- The new-software campaigns' requests and the successor product's installation
  AgentEventChannel<> newSoftwareDownloadRequested;
  AgentEventChannel<> newSoftwareInstallRequested;
  AgentEventChannel<bool /*installed*/> successorInstallStateChanged;

  // AgentDeviceEvents: each report posted to its channel.
  void addDevice(DeviceObject& device) override { deviceArrived.post(device); }
  void removeDevice(DeviceObject& device) override { deviceLeft.post(device); }
  void updateConnectionStateConn(DeviceObject& device, bool connected) override {
    connectionChanged.post(device, connected);
  }
  void updateDeviceUnresponsive(DeviceObject& device, bool unresponsive) override {
    unresponsiveChanged.post(device, unresponsive);
  }
  void updateDeviceCapabilitiesAddRemove(DeviceObject& device, std::uint64_t add, std::uint64_t remove) override {
    capabilitiesChanged.post(device, add, remove);
  }
  void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(std::uint32_t oldPid,
                                                                               std::uint32_t modelId,
                                                                               std::uint32_t extendedModelId,
                                                                               std::uint32_t unitId,
                                                                               const std::string& serial) override {
    deviceIdentified.post(oldPid, modelId, extendedModelId, unitId, serial);
  }
  void batteryChanged(DeviceObject& device) override { batteryRead.post(device); }
  void processReceiver(const plist::Dictionary& receiver) override { receiverArrived.post(receiver); }
  void checkIfUserIsVerified() override { accountCheckDue.post(); }
  bool isDeveloperMode() override { return developerMode.ask(); }
  void maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool driverMissing) override {
    driverMissingChanged.post(pid, driverMissing);
  }
  void postDaemonNotification(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                              std::uint32_t extendedModelId, const plist::Dictionary* data) override {
    daemonNotification.post(type, pid, unitId, extendedModelId, data);
  }

  // AccountAgentServices: each question asked, the restore's settings posted.
  std::vector<QBDeviceInfoRef> getDeviceInfoList() override { return deviceInfoList.ask(); }
  std::optional<std::string> callerOfSsoRequest(const std::string& requestId) override {
    return callerOfAccountRequest.ask(requestId);
  }
  void setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId,
                                       const plist::Dictionary& settings) override {
    restoredSettingsWritten.post(pid, unitId, settings);
  }
  bool isLegacyBluetoothProduct(std::uint32_t pid) const override { return legacyBluetoothProduct.ask(pid); }
};

}  // namespace agent
