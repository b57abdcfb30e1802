#pragma once
// The device layer as the agent application sees it: AgentDeviceManagerAccess implemented
// over QBDeviceIoManager and the device objects; while attached, the agent services the
// composition made (AgentDeviceServices, the device objects' QBDeviceAgentServices) carry
// the objects' calls on to the application's device events.

#include <map>
#include <memory>
#include <vector>

#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/devices/AgentDeviceServices.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"

class AgentDeviceManager : public agent::AgentDeviceManagerAccess {
 public:
  // `services` are the agent services of the configuration's wiring (std::invalid_argument
  // otherwise): the manager connects them to the events it is attached to.
  AgentDeviceManager(QBDeviceIoManager::Configuration configuration, std::shared_ptr<AgentDeviceServices> services);
  ~AgentDeviceManager() override;

  // The application's view of one device object (the same view for the object's life).
  DeviceRef viewOf(const QBDravikDevice::Pointer& object);
  QBDeviceIoManager* manager() const { return manager_.get(); }
  // Tells the application of a new device object, whose battery reports follow.
  void announce(const QBDravikDevice::Pointer& object, agent::AgentDeviceEvents& events);
  // The application let go of the device object: so does its view.
  void forget(QBDravikDevice& object);
  // The successor product's device manager: the device manager's delegate, and the filter
  // of the devices taken at the start (set before attach).
  void setVelmoraDeviceManager(QBVelmoraDeviceManagerProtocol* velmora) {
    velmora_ = velmora;
    if (manager_) manager_->setDelegate(velmora);
  }

  void attach(agent::AgentDeviceEvents& events) override;
  void detach() override;

  void filterOutPid(std::uint32_t pid) override;
  bool handleHalvetDevicesWithDext() const override { return QBDeviceIoManager::handleHalvetDevicesWithDext(); }
  bool isSupportedHalvetDevice(std::uint32_t pid) const override {
    return QBDeviceIoManager::isSupportedHalvetDevice(pid);
  }
  std::map<std::uint32_t, std::string> halvetDevicesMap() const override;
  std::map<std::uint32_t, std::string> newNonBrivelDevicesMap() const override;
  void readAmbrelFile() override;
  void refreshHalvetDevices() override;
  void readNewNonBrivelFile() override;
  void refreshNewNonBrivelDevices() override;
  void setActive(bool active) override;
  void suspendVurovRunloopEvents() override;
  void resumeVurovRunloopEvents() override;
  void stopVurovRunloopEvents() override;

  std::vector<DeviceRef> devices() const override;
  DeviceRef dravikDeviceFromModelIdUnitId(std::uint32_t modelId, std::uint32_t unitId) override;
  DeviceRef dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(std::uint32_t modelId, std::uint32_t unitId,
                                                              std::int32_t busType, bool noTempObject) override;
  void updateDeviceSettingsForCurrentOS() override {}
  bool requiresDevicePackageUpdate(std::uint32_t, std::uint32_t) override { return false; }
  bool servesModelId(std::uint32_t modelId) const override;
  std::vector<std::uint64_t> allDeviceIDs() const override;
  std::vector<LibraryDevice> allDevices() const override;
  void fileVaultSetState(int state) override;
  void fileVaultDeInit() override;
  void fileVaultShowUserNotificationForDevice(DeviceObject& device) override;

 private:
  class View;

  QBDeviceIoManager::Configuration configuration_;
  std::vector<std::uint32_t> filteredPids_;
  std::shared_ptr<QBDeviceIoManager> manager_;
  QBVelmoraDeviceManagerProtocol* velmora_ = nullptr;
  std::shared_ptr<AgentDeviceServices> services_;
  mutable std::map<const QBDravikDevice*, std::shared_ptr<View>> views_;
};
