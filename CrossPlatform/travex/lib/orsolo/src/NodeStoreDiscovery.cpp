#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreClient.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

NodeStoreDiscovery::NodeStoreDiscovery(HostContext& context)
    : DatagramDiscovery(context, GlobalInfo::kNodeStore, "orsolo-nodestore"),
      client_(std::make_shared<NodeStoreClient>(context)) {}

NodeStoreDiscovery::~NodeStoreDiscovery() { Stop(); }

bool NodeStoreDiscovery::IsStarted() const {
  std::lock_guard lock(mutex_);
  return socket_ != nullptr;
}

void NodeStoreDiscovery::Start(uint32_t /*tries*/, Spacing /*spacing*/) {
  std::lock_guard lock(mutex_);
  if (socket_) return;
  auto receiver = [this](net::Datagram datagram) { HandleUDPSocketReadMsg(std::move(datagram)); };
  uint16_t port = context_.GetGlobalInfo().Get().nodeStoreDiscoveryPort;
  ORSOLO_LOG(kDebug, "Starting NodeStore discovery on UDP port: %u.\n", port);
  try {
    socket_ = context_.GetDatagrams().Listen(port, receiver);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
  try {
    if (!socket_ || port == 0) {
      if (!socket_) socket_ = context_.GetDatagrams().Listen(0, receiver);
      uint16_t chosen = socket_->GetLocalAddress().GetPort();
      context_.GetGlobalInfo().SetNodeStoreDiscoveryPort(chosen);
      ORSOLO_LOG(kDebug, "NodeStore discovery ended up using UDP port %u.\n", chosen);
    }
    client_->StartListening();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
    socket_.reset();
  }
}

void NodeStoreDiscovery::Stop() {
  std::unique_ptr<net::Datagrams::Endpoint> socket;
  {
    std::lock_guard lock(mutex_);
    if (!socket_) return;
    ORSOLO_LOG(kDebug, "Stopping NodeStoreDiscovery.\n");
    socket.swap(socket_);
  }
  try {
    client_->StopListening();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void NodeStoreDiscovery::InitiateDiscovery(const std::shared_ptr<Device>& device, bool force) {
  ORSOLO_LOG(kDebug, "Broadcasting InitiateDiscoveryPacket: (%u, %u, %u), force: %s.\n", device->GetId(),
             device->GetSerialNumber(), device->GetChannel(), Bool(force));
  net::Buffer frame = Serialize(*device, InitiateDiscoveryPacket(device->GetTriple(), force));
  FanOut(frame, client_->GetPeerAddresses(device));
}

void NodeStoreDiscovery::FanOut(const net::Buffer& frame, const std::vector<net::SocketAddress>& destinations) {
  if (destinations.empty()) return;
  std::vector<net::AdapterAddresses> adapters = GetViableAdapters();
  const net::SocketAddress none;
  for (const auto& adapter : adapters) {
    for (const auto& address : adapter.addresses) {
      if (address.SameAddress(none)) continue;
      for (const auto& destination : destinations) {
        try {
          context_.GetDatagrams().Send(address.WithPort(0), destination, frame.Readable());
          ORSOLO_LOG(kDebug, "Broadcast from %s:%u, to: %s:%u.\n", address.GetAddressText().c_str(), 0u,
                     destination.GetAddressText().c_str(), destination.GetPort());
        } catch (...) {
          ORSOLO_LOG_CAUGHT();
        }
      }
    }
  }
}

void NodeStoreDiscovery::HandleInitiateDiscoveryPacket(const std::shared_ptr<Device>& device,
                                                       const InitiateDiscoveryPacket& packet,
                                                       const net::Datagram& datagram) {
  uint16_t port = context_.GetGlobalInfo().Get().nodeStoreDiscoveryPort;
  ORSOLO_LOG(kDebug, "Received InitiateDiscoveryPacket: (%u, %u, %u), from: %s:%u, to: %s:%u, force: %s.\n",
             packet.device.id, packet.device.serialNumber, packet.device.channel,
             datagram.from.GetAddressText().c_str(), datagram.from.GetPort(), datagram.to.GetAddressText().c_str(),
             datagram.to.GetPort(), Bool(packet.force));
  ORSOLO_LOG(kDebug, "Broadcasting BeaconPacket: (%u, %u, %u), force: %s, ping port %u.\n", device->GetId(),
             device->GetSerialNumber(), device->GetChannel(), Bool(packet.force), port);
  BeaconPacket beacon(device->GetTriple(), context_.GetGlobalInfo().GetHostId(), packet.force, port,
                      device->GetLastConnectTime(), context_.Now());
  FanOut(Serialize(*device, beacon), client_->GetPeerAddresses(device));
}

void NodeStoreDiscovery::HandleBeaconPacket(const std::shared_ptr<Device>& device, const BeaconPacket& beacon,
                                            const net::Datagram& datagram) {
  int64_t now = context_.Now();
  std::string peerHostId = device->GetPeerHostId(beacon.device.channel);
  ORSOLO_LOG(kDebug,
             "Received BeaconPacket: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, force: %s, ping port %u, "
             "beaconLastConnect: %lld\nisEnabled: %s, deviceLastConnect: %lld, peer hostId: %s.\n",
             beacon.device.id, beacon.device.serialNumber, beacon.device.channel, beacon.hostId.c_str(),
             datagram.from.GetAddressText().c_str(), datagram.from.GetPort(), datagram.to.GetAddressText().c_str(),
             datagram.to.GetPort(), Bool(beacon.force), beacon.port,
             static_cast<long long>(beacon.lastDeviceConnectTime - beacon.currentTime), Bool(device->IsEnabled()),
             static_cast<long long>(device->GetLastConnectTime() - now), peerHostId.c_str());
  if (!beacon.ShouldRespond(*device)) {
    ORSOLO_LOG(kDebug, "Not responding to BeaconPacket for device: (%u, %u, %u), hostId: %s (%s:%d).\n",
               beacon.device.id, beacon.device.serialNumber, beacon.device.channel, beacon.hostId.c_str(),
               datagram.from.GetAddressText().c_str(), datagram.from.GetPort());
    return;
  }
  if (!beacon.force && peerHostId != beacon.hostId) return;
  try {
    uint16_t connectPort = context_.GetGlobalInfo().Get().discoveryMgrPort;
    PingPacket ping(device->GetTriple(), context_.GetGlobalInfo().GetHostId(), beacon.force, connectPort,
                    device->GetLastConnectTime(), now);
    net::SocketAddress destination = datagram.from.WithPort(beacon.port);
    context_.GetDatagrams().Send(datagram.to.WithPort(0), destination, Serialize(*device, ping).Readable());
    ORSOLO_LOG(kDebug,
               "Unicasting PingPacket: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, force: %s, connect port "
               "%u.\n",
               device->GetId(), device->GetSerialNumber(), device->GetChannel(), beacon.hostId.c_str(),
               datagram.to.GetAddressText().c_str(), 0u, destination.GetAddressText().c_str(), destination.GetPort(),
               Bool(beacon.force), connectPort);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

}  // namespace corvane::orsolo
