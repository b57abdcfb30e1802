#pragma once
// The agent application's side as the tests see it: every call the device manager and the
// device objects make is journalled as one line; setup rounds run as the defaults do.

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/QBDeviceAgentServices.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace agent_testing {

class RecordingAgentServices : public QBDeviceAgentServices {
 public:
  std::vector<std::string> calls;
  std::vector<plist::Dictionary> notificationData;
  std::vector<plist::Dictionary> receivers;

  std::vector<std::string> callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& call : calls)
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }

  void addDevice(QBDravikDevice& device) override { record("addDevice", device.productId()); }
  void removeDevice(QBDravikDevice& device) override { record("removeDevice", device.productId()); }
  void updateConnectionStateConn(QBDravikDevice& device, int connected) override {
    record(connected ? "connected" : "disconnected", device.productId());
  }
  void updateDeviceUnresponsive(QBDravikDevice& device, bool unresponsive) override {
    record(unresponsive ? "unresponsive" : "responsive", device.productId());
  }
  void processReceiver(const plist::Dictionary& receiver) override {
    receivers.push_back(receiver);
    record("processReceiver", static_cast<std::uint32_t>(receiver.getInteger("pid")));
  }
  void postDaemonNotificationPidUnitIdExtendedModelIdData(int type, std::uint32_t modelId, std::uint32_t unitId,
                                                          std::uint32_t, const plist::Dictionary& data) override {
    char line[80];
    std::snprintf(line, sizeof line, "notification %d 0x%x 0x%x", type, modelId, unitId);
    calls.push_back(line);
    notificationData.push_back(data);
  }
  void postDaemonNotificationPidUnitIdExtendedModelIdVelmoraSupport(int type, std::uint32_t modelId,
                                                                    std::uint32_t unitId, std::uint32_t,
                                                                    bool support) override {
    char line[80];
    std::snprintf(line, sizeof line, "notification %d 0x%x 0x%x velmora %d", type, modelId, unitId, support ? 1 : 0);
    calls.push_back(line);
  }
  void checkForSWUpdates(bool) override { calls.push_back("checkForSWUpdates"); }
  void updateDevicePidWithModelIdWithExtendedModelIdWithUnitIdWithSerialNumber(std::uint32_t pid, std::uint32_t modelId,
                                                                                std::uint32_t extended,
                                                                                std::uint32_t unitId,
                                                                                const std::string& serial) override {
    char line[128];
    std::snprintf(line, sizeof line, "identity 0x%04x 0x%x 0x%x 0x%x %s", pid, modelId, extended, unitId,
                  serial.c_str());
    calls.push_back(line);
  }
  void checkDeviceFWUpdateAutomaticForCurrentFWVersionForBusType(std::uint32_t modelId,
                                                                 const std::optional<std::string>& version,
                                                                 int transport) override {
    char line[128];
    std::snprintf(line, sizeof line, "fwcheck 0x%x %s %d", modelId, version ? version->c_str() : "none", transport);
    calls.push_back(line);
  }

 private:
  void record(const char* what, std::uint32_t pid) {
    char line[64];
    std::snprintf(line, sizeof line, "%s 0x%04x", what, pid);
    calls.push_back(line);
  }
};

}  // namespace agent_testing
