#pragma once
// The job a device peer runs by itself when a host of the mouse's configuration is not
// connected: a discovery pass that is never forced and only sends the configuration to
// the hosts that come back. It ends with the pass, or as soon as every host it waited for
// is connected; with none to wait for it does not run at all. It tells its peer how it
// ended (TravexDevicePeer::RecoveryEnded): one that ends without a host it waited for runs
// again later (RecoveryRetry). A cancelled one tells nothing.

#include "CrossPlatform/travex/src/AutoDiscoveryJob.h"

namespace corvane::travex {

class RecoverHostsJob : public AutoDiscoveryJob {
 public:
  RecoverHostsJob(int unused, const DeviceInfo& device, TravexDevicePeer* peer);

  void HandleDeviceBeginDiscovery() override;
  void HandleDeviceEndDiscovery() override;
  void HandleDevicePeerDiscovered(std::uint32_t channel, const std::string& hostId) override;
  void HandleDevicePeerConnected(std::uint32_t channel, const std::string& hostId) override;
  bool IsDiscovery() const override { return false; }
  void SendConfigurationToDiscoveredHost(std::uint32_t channel, std::string hostId, bool manual) override;

 private:
  // Paired hosts of the configuration that are not connected.
  std::set<std::string> m_hostsToRecover;
};

}  // namespace corvane::travex
