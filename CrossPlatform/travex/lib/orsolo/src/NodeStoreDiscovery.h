#pragma once
// Discovery method 1: the hosts of a device find each other through the addresses they
// published in the peer-address store (NodeStoreClient), with unicast datagrams on the
// node-store discovery port (59868 unless set; a port the system picks when that one is
// taken, which the application hears of). A try sends an InitiateDiscoveryPacket to every
// published address, one copy from each of this host's IPv4 addresses; a host that
// receives it sends its beacon to all of them the same way; a host answering a beacon
// pings the beacon's ping port from the address the beacon reached.

#include <memory>
#include <mutex>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DatagramDiscovery.h"

namespace corvane::orsolo {

class NodeStoreClient;

class NodeStoreDiscovery final : public DatagramDiscovery {
 public:
  explicit NodeStoreDiscovery(HostContext& context);
  ~NodeStoreDiscovery() override;

  // Both arguments are ignored: the port is the host's setting.
  void Start(uint32_t tries, Spacing spacing) override;
  void Stop() override;
  void InitiateDiscovery(const std::shared_ptr<Device>& device, bool force) override;
  bool IsStarted() const;

  NodeStoreClient& GetClient() { return *client_; }

 protected:
  void HandleInitiateDiscoveryPacket(const std::shared_ptr<Device>& device, const InitiateDiscoveryPacket& packet,
                                     const net::Datagram& datagram) override;
  void HandleBeaconPacket(const std::shared_ptr<Device>& device, const BeaconPacket& beacon,
                          const net::Datagram& datagram) override;

 private:
  // The frame to every destination, from each of this host's IPv4 addresses.
  void FanOut(const net::Buffer& frame, const std::vector<net::SocketAddress>& destinations);

  std::shared_ptr<NodeStoreClient> client_;
  mutable std::mutex mutex_;
  std::unique_ptr<net::Datagrams::Endpoint> socket_;
};

}  // namespace corvane::orsolo
