#pragma once
// The device objects' and the device manager's calls to the agent application
// (QBDeviceAgentServices) as the agent's composition makes them: one object, handed to
// every device object through the device manager's wiring and to the manager itself. Each
// device object holds it, so it lives as long as the last of them, past the manager's end
// too. While the manager is attached the calls go on to the application's device events
// (the agent's events, which the settings-interface server takes), with each device object
// seen as the manager's view of it; before the manager is attached and after it is
// detached they reach no one, and each is logged as dropped. The disk-encryption notice the composition hands it is told of
// each arrival whether or not the manager is attached. Main thread only, like the calls it
// carries.

#include <cstdint>
#include <memory>
#include <string>

#include "Mac/Daemon/devices/QBDeviceAgentServices.h"

class AgentDeviceManager;
class QBDeviceFileVaultManager;
namespace agent {
class AgentDeviceEvents;
}

class AgentDeviceServices : public QBDeviceAgentServices {
 public:
  // `fileVaultNotice` is not null (std::invalid_argument).
  explicit AgentDeviceServices(std::shared_ptr<QBDeviceFileVaultManager> fileVaultNotice);
  ~AgentDeviceServices() override;

  // The disk-encryption notice: told of arrivals, asked by the settings interface.
  QBDeviceFileVaultManager& fileVaultNotice() const { return *fileVaultNotice_; }
  // From now on the calls reach `events`, told of the devices as `manager` sees them.
  void connect(AgentDeviceManager& manager, agent::AgentDeviceEvents& events);
  // From now on the calls reach no one.
  void disconnect();
  bool connected() const { return manager_ != nullptr; }

  void addDevice(QBDravikDevice& device) override;
  void removeDevice(QBDravikDevice& device) override;
  void updateConnectionStateConn(QBDravikDevice& device, int connected) override;
  void updateDeviceUnresponsive(QBDravikDevice& device, bool unresponsive) override;
  void updateDeviceCapabilitiesAddRemove(QBDravikDevice& device, std::uint64_t add, std::uint64_t remove) override;
  void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(std::uint32_t pid, std::uint32_t modelId,
                                                                                std::uint32_t extendedModelId,
                                                                                std::uint32_t unitId,
                                                                                const std::string& serial) override;
  void processReceiver(const plist::Dictionary& receiver) override;
  void maybeShowRestartRequiredNotificationDriverMissing(std::uint32_t pid, bool missing) override;
  void postDaemonNotificationPidUnitIdExtendedModelIdData(int type, std::uint32_t modelId, std::uint32_t unitId,
                                                          std::uint32_t extendedModelId,
                                                          const plist::Dictionary& data) override;
  void postDaemonNotificationPidUnitIdExtendedModelIdVelmoraSupport(int type, std::uint32_t modelId,
                                                                    std::uint32_t unitId, std::uint32_t extendedModelId,
                                                                    bool support) override;
  void checkIfUserIsVerified() override;
  bool isDeveloperMode() override;
  void deviceDidArrive() override;

 private:
  // The events while connected; else null, the call logged as dropped.
  agent::AgentDeviceEvents* reached(const char* call) const;

  AgentDeviceManager* manager_ = nullptr;
  agent::AgentDeviceEvents* events_ = nullptr;
  std::shared_ptr<QBDeviceFileVaultManager> fileVaultNotice_;
};
