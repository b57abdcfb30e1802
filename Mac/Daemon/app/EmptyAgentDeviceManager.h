#pragma once
// An agent device manager without devices: the base of the tests' fakes, for tests of the
// application that need no device layer. Remembers only the product ids it was told to
// leave out and whether the session is active.

#include <set>

#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"

namespace agent {

class EmptyAgentDeviceManager : public AgentDeviceManagerAccess {
 public:
  void attach(AgentDeviceEvents& events) override { events_ = &events; }
  void detach() override { events_ = nullptr; }

  void filterOutPid(std::uint32_t pid) override { filteredPids_.insert(pid); }
  bool handleHalvetDevicesWithDext() const override { return true; }
  bool isSupportedHalvetDevice(std::uint32_t) const override { return false; }
  std::map<std::uint32_t, std::string> halvetDevicesMap() const override { return {}; }
  std::map<std::uint32_t, std::string> newNonBrivelDevicesMap() const override { return {}; }
  void readAmbrelFile() override {}
  void refreshHalvetDevices() override {}
  void readNewNonBrivelFile() override {}
  void refreshNewNonBrivelDevices() override {}
  void setActive(bool active) override { active_ = active; }
  void suspendVurovRunloopEvents() override {}
  void resumeVurovRunloopEvents() override {}
  void stopVurovRunloopEvents() override {}

  std::vector<DeviceRef> devices() const override { return {}; }
  DeviceRef dravikDeviceFromModelIdUnitId(std::uint32_t, std::uint32_t) override { return nullptr; }
  DeviceRef dravikDeviceFromModelIdUnitIdOnBusTypeNoTempObject(std::uint32_t, std::uint32_t, std::int32_t,
                                                              bool) override {
    return nullptr;
  }
  void updateDeviceSettingsForCurrentOS() override {}
  bool requiresDevicePackageUpdate(std::uint32_t, std::uint32_t) override { return false; }
  // The model ids a test names in servedModelIds and those of the listed devices.
  bool servesModelId(std::uint32_t modelId) const override {
    if (servedModelIds.count(modelId)) return true;
    for (const auto& device : devices())
      if (device->modelId() == modelId) return true;
    return false;
  }
  std::set<std::uint32_t> servedModelIds;
  std::vector<std::uint64_t> allDeviceIDs() const override { return {}; }
  std::vector<LibraryDevice> allDevices() const override { return {}; }
  void fileVaultSetState(int) override {}
  void fileVaultDeInit() override {}
  void fileVaultShowUserNotificationForDevice(DeviceObject&) override {}

  const std::set<std::uint32_t>& filteredPids() const { return filteredPids_; }
  bool active() const { return active_; }
  AgentDeviceEvents* events() const { return events_; }

 private:
  std::set<std::uint32_t> filteredPids_;
  bool active_ = true;
  AgentDeviceEvents* events_ = nullptr;
};

}  // namespace agent
