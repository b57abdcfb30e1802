/*
 * Carries out the broadcast exchange: Start opens the listening endpoint, whose datagrams go to
 * HandleUDPSocketReadMsg, and the two packet handlers answer with a broadcast beacon or a unicast
 * ping. mutex_ guards only socket_; sending goes through the context's datagrams without the lock
 * and does not ask whether the endpoint is open. Failures to listen or send are logged here and
 * not passed to the caller, so one bad adapter does not keep the others from sending.
 */
#include "CrossPlatform/travex/lib/orsolo/src/BroadcastDiscovery.h"

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

BroadcastDiscovery::BroadcastDiscovery(HostContext& context)
    : DatagramDiscovery(context, GlobalInfo::kBroadcast, "orsolo-broadcast") {}

// The endpoint's callback captures this, so the endpoint is released while the object is still
// whole. A virtual call from a destructor runs this class's own Stop.
BroadcastDiscovery::~BroadcastDiscovery() { Stop(); }

bool BroadcastDiscovery::IsStarted() const {
  std::lock_guard lock(mutex_);
  return socket_ != nullptr;
}

void BroadcastDiscovery::Start(uint32_t tries, Spacing spacing) {
  try {
    // Held through all attempts and the pauses between them, so a concurrent Stop or IsStarted
    // waits until Start has finished. A second Start finds the socket open and returns.
    std::lock_guard lock(mutex_);
    if (socket_) return;
    ORSOLO_LOG(kDebug, "Starting Broadcast discovery on UDP port: %u.\n", kPort);
    tries = DiscoveryMgr::ClampTries(tries);
    spacing = DiscoveryMgr::ClampSpacing(spacing);
    for (uint32_t attempt = 0; attempt < tries && !socket_; ++attempt) {
      try {
        // Only a net::Exception leads to another attempt; any other exception leaves the loop for
        // the outer handler.
        socket_ = context_.GetDatagrams().Listen(
            kPort, [this](net::Datagram datagram) { HandleUDPSocketReadMsg(std::move(datagram)); });
      } catch (const net::Exception&) {
        ORSOLO_LOG_CAUGHT();
        // Pauses only between attempts: with three tries, after the first and second failure but
        // not after the third.
        if (attempt + 1 < tries) context_.Sleep(spacing, [] { return false; });
      }
    }
    // Caught just below, so the caller gets no exception and learns of the failure only through
    // IsStarted().
    if (!socket_) NET_THROW("Unable to create a discoverySocket.");
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void BroadcastDiscovery::Stop() {
  try {
    // Declared outside the locked block so that the endpoint is destroyed after mutex_ is
    // released; closing it then cannot hold up a thread waiting for the lock. The swap leaves
    // socket_ null, which makes a repeated Stop return early.
    std::unique_ptr<net::Datagrams::Endpoint> socket;
    {
      std::lock_guard lock(mutex_);
      if (!socket_) return;
      ORSOLO_LOG(kDebug, "Stopping Broadcast discovery.\n");
      socket.swap(socket_);
    }
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void BroadcastDiscovery::InitiateDiscovery(const std::shared_ptr<Device>& device, bool force) {
  ORSOLO_LOG(kDebug, "Broadcasting InitiateDiscoveryPacket: (%u, %u, %u), force: %s.\n", device->GetId(),
             device->GetSerialNumber(), device->GetChannel(), Bool(force));
  BroadcastPacket(Serialize(*device, InitiateDiscoveryPacket(device->GetTriple(), force)));
}

void BroadcastDiscovery::BroadcastPacket(const net::Buffer& frame) {
  std::vector<net::AdapterAddresses> adapters = GetViableAdapters();
  const net::SocketAddress none;
  for (const auto& adapter : adapters) {
    for (size_t i = 0; i < adapter.addresses.size(); ++i) {
      net::SocketAddress broadcast = adapter.BroadcastOf(i);
      // An address equal to a default-constructed one means there is no broadcast address for this
      // entry.
      if (broadcast.SameAddress(none)) continue;
      try {
        // Port 0 lets the system choose the source port. Answers do not depend on it, as they are
        // sent to kPort.
        context_.GetDatagrams().Send(adapter.addresses[i].WithPort(0), broadcast.WithPort(kPort), frame.Readable());
        // One successful send is enough for an adapter. After a failure the loop goes on to the
        // adapter's next address instead.
        break;
      } catch (...) {
        ORSOLO_LOG_CAUGHT();
      }
    }
  }
}

void BroadcastDiscovery::HandleInitiateDiscoveryPacket(const std::shared_ptr<Device>& device,
                                                       const InitiateDiscoveryPacket& packet,
                                                       const net::Datagram& datagram) {
  ORSOLO_LOG(kDebug, "Received InitiateDiscoveryPacket: (%u, %u, %u) from: %s:%u, to: %s:%u, force: %s.\n",
             packet.device.id, packet.device.serialNumber, packet.device.channel,
             datagram.from.GetAddressText().c_str(), datagram.from.GetPort(), datagram.to.GetAddressText().c_str(),
             datagram.to.GetPort(), Bool(packet.force));
  ORSOLO_LOG(kDebug, "Broadcasting BeaconPacket: (%u, %u, %u), force: %s, ping port %u.\n", device->GetId(),
             device->GetSerialNumber(), device->GetChannel(), Bool(packet.force), kPort);
  // The connect time travels with the sender's current time, so the two clocks need not agree: a
  // connect at 400 in a beacon sent at 1000 is 600 old, and a receiver whose clock reads 5000
  // places it at 4400. The force flag of the request is passed on unchanged.
  BeaconPacket beacon(device->GetTriple(), context_.GetGlobalInfo().GetHostId(), packet.force, kPort,
                      device->GetLastConnectTime(), context_.Now());
  BroadcastPacket(Serialize(*device, beacon));
}

void BroadcastDiscovery::HandleBeaconPacket(const std::shared_ptr<Device>& device, const BeaconPacket& beacon,
                                            const net::Datagram& datagram) {
  // The local address: the unicast address whose network's broadcast the beacon came to.
  net::SocketAddress local = datagram.to;
  // The first match wins: once set, the inner loop's condition fails for all remaining adapters.
  // Without a match, local stays the address the datagram was sent to.
  bool found = false;
  for (const auto& adapter : context_.GetAdapters().GetAdapters()) {
    for (size_t i = 0; i < adapter.addresses.size() && !found; ++i) {
      if (adapter.BroadcastOf(i).SameAddress(datagram.to)) {
        local = adapter.addresses[i];
        found = true;
      }
    }
  }
  int64_t now = context_.Now();
  ORSOLO_LOG(kDebug,
             "Received BeaconPacket: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, force: %s, ping port %u, "
             "beaconLastConnect: %lld\nisEnabled: %s, deviceLastConnect: %lld, peer hostId: %s.\n",
             beacon.device.id, beacon.device.serialNumber, beacon.device.channel, beacon.hostId.c_str(),
             datagram.from.GetAddressText().c_str(), datagram.from.GetPort(), local.GetAddressText().c_str(),
             local.GetPort(), Bool(beacon.force), beacon.port,
             static_cast<long long>(beacon.lastDeviceConnectTime - beacon.currentTime), Bool(device->IsEnabled()),
             static_cast<long long>(device->GetLastConnectTime() - now),
             device->GetPeerHostId(beacon.device.channel).c_str());
  // This call is more than a question: it can record the beacon's sending time and disable the
  // device. It therefore runs once per beacon, before the peer check below, and after the log line
  // above has read the device's state.
  if (!beacon.ShouldRespond(*device)) {
    ORSOLO_LOG(kDebug,
               "Not responding to BeaconPacket for device: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, force: "
               "%s, lastDeviceConnectTime: %lld, currentTime: %lld.\n",
               beacon.device.id, beacon.device.serialNumber, beacon.device.channel, beacon.hostId.c_str(),
               datagram.from.GetAddressText().c_str(), datagram.from.GetPort(), local.GetAddressText().c_str(),
               local.GetPort(), Bool(beacon.force), static_cast<long long>(beacon.lastDeviceConnectTime),
               static_cast<long long>(beacon.currentTime));
    return;
  }
  // An unforced beacon is answered only if its host is the one recorded as peer for the beacon's
  // channel; a forced one is answered whichever host sent it.
  if (!beacon.force && device->GetPeerHostId(beacon.device.channel) != beacon.hostId) return;
  try {
    ORSOLO_LOG(kDebug, "Unicasting PingPacket: (%u, %u, %u), hostId: %s, address: %s:%u, force: %s.\n",
               device->GetId(), device->GetSerialNumber(), device->GetChannel(), beacon.hostId.c_str(),
               datagram.from.GetAddressText().c_str(), kPort, Bool(beacon.force));
    PingPacket ping(device->GetTriple(), context_.GetGlobalInfo().GetHostId(), beacon.force,
                    context_.GetGlobalInfo().Get().discoveryMgrPort, device->GetLastConnectTime(), now);
    // The sender's address is kept but its port replaced, because a beacon leaves from a port the
    // system chose while its host listens on kPort. The ping itself carries discoveryMgrPort.
    context_.GetDatagrams().Send(local.WithPort(0), datagram.from.WithPort(kPort), Serialize(*device, ping).Readable());
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

}  // namespace corvane::orsolo
