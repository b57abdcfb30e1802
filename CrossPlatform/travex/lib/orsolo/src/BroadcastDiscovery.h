#pragma once
// Discovery method 0: the hosts of a device on the same local IPv4 networks find each
// other with three datagrams on UDP port 59867. A discovery try broadcasts an
// InitiateDiscoveryPacket; every host that hears it broadcasts a BeaconPacket; a host that
// hears a beacon it answers unicasts a PingPacket back (to port 59867), and the receiver
// of a ping decides who opens the tunnel (see DatagramDiscovery).
//
// Each adapter sends one copy of a broadcast, to the first broadcast address it has.

#include <memory>
#include <mutex>

#include "CrossPlatform/travex/lib/orsolo/src/DatagramDiscovery.h"

namespace corvane::orsolo {

class BroadcastDiscovery final : public DatagramDiscovery {
 public:
  static constexpr uint16_t kPort = 59867;

  explicit BroadcastDiscovery(HostContext& context);
  ~BroadcastDiscovery() override;

  // Opens the listening socket unless it is open, retrying `tries` times `spacing` apart.
  void Start(uint32_t tries, Spacing spacing) override;
  void Stop() override;
  void InitiateDiscovery(const std::shared_ptr<Device>& device, bool force) override;
  bool IsStarted() const;

  // Sends the frame to the broadcast address of every adapter that has one.
  void BroadcastPacket(const net::Buffer& frame);

 protected:
  void HandleInitiateDiscoveryPacket(const std::shared_ptr<Device>& device, const InitiateDiscoveryPacket& packet,
                                     const net::Datagram& datagram) override;
  void HandleBeaconPacket(const std::shared_ptr<Device>& device, const BeaconPacket& beacon,
                          const net::Datagram& datagram) override;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<net::Datagrams::Endpoint> socket_;
};

}  // namespace corvane::orsolo
