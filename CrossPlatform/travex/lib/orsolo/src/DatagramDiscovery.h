#pragma once
// What the two datagram discovery methods share: the datagrams they receive wait in a
// bounded backlog (DatagramBacklog: beyond it they are dropped and counted; those from the
// addresses the host's peers were met at in a share of their own) and are handled on the
// method's own worker, one after another. Each registered device in
// turn tries to open the datagram with its keys; the first that can, and whose id and
// serial number the packet names, takes it, once (see DatagramReplayGuard): a beacon or
// ping is remembered for the host's time window from its arrival, whatever time its
// sender's clock gave it; an initiation, which goes out alike at every try, for less than
// the shortest spacing of tries, so that only the copies of one try are one. Pings are
// handled alike by both methods; initiations and beacons by each its own way.
//
// The lines about a datagram no device takes (which anybody can send) are written at most
// once per kUnhandledLogInterval for each sender, with the count held back since.
//
// What is remembered of a datagram is a digest of its plaintext (the body's version and the
// body: what its sender signed), so a copy whose frame was relabelled, or whose payload was
// extended by blocks that happen to decrypt, is the same datagram.
//
// A ping a host accepts records the sender's connect time on its channel, and the host on
// the lower channel opens the tunnel to the sender. Only a ping sent later than every ping
// taken from its host before is taken (SendingTimes, kept across restarts), so a captured
// one sent again, once the guard has forgotten it or after a restart, changes nothing. Its
// host's clock may have stepped back as well (a restart with the clock corrected, a
// restored snapshot): when that host is the channel's peer, not connected, and this host
// opens the tunnels to it, it is tried where it was last met (LastMetAddresses), so that
// it is not shut out until its clock catches up while a replayer gains nothing; at the
// datagram's source only while this host runs a discovery pass of the device (the
// window's forced one, the recovery's), which the host's ping answers from wherever it is
// now: there the tunnel's handshake, which no replayer can complete, decides. The first
// such ping of each host is said at warning level, the rest at debug level. A ping proves
// nothing about where it came from all the same: it gives its source address no standing
// (only a completed handshake does, MemberAddresses), and a forced one naming another
// host does not replace the peer of a channel whose tunnel is live.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DatagramBacklog.h"
#include "CrossPlatform/travex/lib/orsolo/src/DatagramReplayGuard.h"
#include "CrossPlatform/travex/lib/orsolo/src/Discovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/LogRateLimit.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryPackets.h"
#include "Platform/net/AdapterAddresses.h"
#include "Platform/net/Datagrams.h"
#include "Platform/net/JobQueue.h"

namespace corvane::orsolo {

class HostContext;
class Packet;

class DatagramDiscovery : public Discovery {
 public:
  ~DatagramDiscovery() override;

  // Enters the method into the table when the host's settings have it on.
  void Register() override;

  // A datagram from the receiving socket, queued for the worker when the backlog has room.
  void HandleUDPSocketReadMsg(net::Datagram datagram);
  // Waits until every datagram queued so far is handled.
  void Flush();
  // Ends the worker (the host's teardown) and lets the waiting datagrams go.
  void StopJobs();
  const DatagramBacklog& GetBacklog() const { return backlog_; }

  static constexpr int64_t kUnhandledLogInterval = 60;
  // How long (seconds) an initiation is remembered.
  static constexpr int64_t kInitiationMemory = 1;
  // How many hosts' first not-newer ping is said at warning level.
  static constexpr size_t kMaxRefusedPingHosts = 1024;

  // The packet as one datagram, protected with the device's keys.
  net::Buffer Serialize(const Device& device, const Packet& packet) const;

 protected:
  DatagramDiscovery(HostContext& context, uint32_t method, const char* workerName);

  virtual void HandleInitiateDiscoveryPacket(const std::shared_ptr<Device>& device,
                                             const InitiateDiscoveryPacket& packet, const net::Datagram& datagram) = 0;
  virtual void HandleBeaconPacket(const std::shared_ptr<Device>& device, const BeaconPacket& beacon,
                                  const net::Datagram& datagram) = 0;
  void HandlePingPacket(const std::shared_ptr<Device>& device, const PingPacket& ping, const net::Datagram& datagram);
  // A ping no newer than one taken from its host before.
  void HandleNotNewerPing(const std::shared_ptr<Device>& device, const PingPacket& ping, const net::Datagram& datagram);

  const char* GetName() const;
  // The host's adapters; none (logged) when there are none or they cannot be read.
  std::vector<net::AdapterAddresses> GetViableAdapters() const;

  HostContext& context_;
  const uint32_t method_;

 private:
  // Handles what waits in the backlog until none does, or the worker stops.
  void HandleWaiting(const std::atomic<bool>& done);
  void HandleDatagram(const net::Datagram& datagram);
  // Whether the device takes the datagram; false when it is no packet of the device.
  bool TryDevice(const std::shared_ptr<Device>& device, const net::Datagram& datagram);
  // Whether the datagram whose plaintext has `digest` is taken now: not taken before (it is
  // remembered for `keepFor`).
  bool Take(const DatagramReplayGuard::Digest& digest, const net::Datagram& datagram, int64_t keepFor);

  DatagramReplayGuard replayGuard_;
  LogRateLimit unhandledLog_;
  DatagramBacklog backlog_;
  // The hosts whose not-newer ping was said at warning level (the worker's own).
  std::set<std::string> refusedPingHosts_;
  net::JobQueue jobQueue_;
};

}  // namespace corvane::orsolo
