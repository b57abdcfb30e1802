#include "CrossPlatform/travex/lib/orsolo/src/DatagramDiscovery.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packet.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "CrossPlatform/travex/lib/orsolo/src/SendingTimes.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

bool MatchesDevice(const DeviceTriple& triple, const Device& device) {
  return triple.id == device.GetId() && triple.serialNumber == device.GetSerialNumber();
}

}  // namespace

DatagramDiscovery::DatagramDiscovery(HostContext& context, uint32_t method, const char* workerName)
    : context_(context),
      method_(method),
      replayGuard_(context),
      unhandledLog_(context, kUnhandledLogInterval),
      backlog_(DiscoveryTable::discoveryNames.at(method), [&context] { return context.Now(); }),
      jobQueue_(workerName) {}

DatagramDiscovery::~DatagramDiscovery() { StopJobs(); }

void DatagramDiscovery::StopJobs() {
  jobQueue_.Stop();
  backlog_.Clear();
}

const char* DatagramDiscovery::GetName() const { return DiscoveryTable::discoveryNames.at(method_); }

std::vector<net::AdapterAddresses> DatagramDiscovery::GetViableAdapters() const {
  std::vector<net::AdapterAddresses> adapters;
  try {
    adapters = context_.GetAdapters().GetAdapters();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
  if (adapters.empty()) ORSOLO_LOG(kWarning, "No viable adapters found. Ignoring %s discovery.\n", GetName());
  return adapters;
}

void DatagramDiscovery::Register() {
  if (context_.GetGlobalInfo().Get().discoveries.at(method_)) {
    context_.GetDiscoveries().Set(method_, this);
    ORSOLO_LOG(kDebug, "Registered %s discovery.\n", GetName());
  } else {
    ORSOLO_LOG(kDebug, "%s discovery is disabled.\n", GetName());
  }
}

void DatagramDiscovery::HandleUDPSocketReadMsg(net::Datagram datagram) {
  if (jobQueue_.IsStopping()) return;
  // The datagrams of the host's peers wait in a share of their own, which a flood from
  // other addresses cannot fill.
  const DatagramBacklog::From from =
      context_.GetConnectionMgr().GetMemberAddresses().Holds(datagram.from.GetAddressText())
          ? DatagramBacklog::From::kMember
          : DatagramBacklog::From::kElsewhere;
  // The worker is told when the first datagram comes to an empty backlog: until it finds the
  // backlog empty again, it takes those behind it too.
  if (backlog_.Push(std::move(datagram), from) != DatagramBacklog::Queued::kFirst) return;
  try {
    jobQueue_.EnqueueJob([this](const std::atomic<bool>& done) { HandleWaiting(done); });
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void DatagramDiscovery::HandleWaiting(const std::atomic<bool>& done) {
  while (!done) {
    std::optional<net::Datagram> datagram = backlog_.Pop();
    if (!datagram) return;
    try {
      HandleDatagram(*datagram);
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
  }
}

void DatagramDiscovery::Flush() { jobQueue_.Flush(); }

net::Buffer DatagramDiscovery::Serialize(const Device& device, const Packet& packet) const {
  return packet.Serialize(*device.GetKeySet());
}

void DatagramDiscovery::HandleDatagram(const net::Datagram& datagram) {
  std::vector<std::shared_ptr<Device>> devices;
  try {
    context_.GetDeviceMgr().GetDevices(devices);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
  // What each device's try raised: logged when a device takes the datagram, and for one that
  // none takes (anybody can send those) only as the sender's rate allows.
  std::vector<std::exception_ptr> failures;
  auto logFailures = [&failures] {
    for (const auto& failure : failures) {
      try {
        std::rethrow_exception(failure);
      } catch (...) {
        ORSOLO_LOG_CAUGHT();
      }
    }
  };
  for (const auto& device : devices) {
    try {
      if (TryDevice(device, datagram)) {
        logFailures();
        return;
      }
    } catch (...) {
      failures.push_back(std::current_exception());
    }
  }
  size_t heldBack = 0;
  if (!unhandledLog_.Allow(datagram.from.GetAddressText(), heldBack)) return;
  logFailures();
  ORSOLO_LOG(kDebug, "UDP packet not handled, from: %s:%u, to: %s:%u.\n", datagram.from.GetAddressText().c_str(),
             datagram.from.GetPort(), datagram.to.GetAddressText().c_str(), datagram.to.GetPort());
  if (heldBack > 0) {
    ORSOLO_LOG(kDebug, "%zu more UDP packets from %s were not handled since the last report.\n", heldBack,
               datagram.from.GetAddressText().c_str());
  }
}

bool DatagramDiscovery::TryDevice(const std::shared_ptr<Device>& device, const net::Datagram& datagram) {
  net::Buffer view = net::Buffer::FromBytes(datagram.bytes.Readable());
  Parser parser;
  PacketHeader header;
  net::Buffer payload;
  if (!parser.HandleBuffer(view, header, payload)) NET_THROW("Received an unrecognized packet.");
  net::Buffer plaintext = PacketProtection::Unprotect(payload.Readable(), *device->GetKeySet());
  // What the sender wrote and signed: the same for every copy of one packet, however its
  // frame was relabelled or its payload extended.
  const DatagramReplayGuard::Digest digest = DatagramReplayGuard::DigestOf(plaintext.Readable());
  Packet::Ptr packet = Packet::Get(header, plaintext);
  const int64_t window = context_.GetGlobalInfo().Get().discoveryTimeWindow;
  if (!packet) NET_THROW("Received an unrecognized packet.");
  switch (packet->GetId()) {
    case InitiateDiscoveryPacket::kId: {
      auto& initiate = static_cast<InitiateDiscoveryPacket&>(*packet);
      if (!MatchesDevice(initiate.device, *device)) {
        NET_THROW("InitiateDiscoveryPacket device (%u, %u) does not match (%u, %u)", initiate.device.id,
                  initiate.device.serialNumber, device->GetId(), device->GetSerialNumber());
      }
      if (Take(digest, datagram, kInitiationMemory)) HandleInitiateDiscoveryPacket(device, initiate, datagram);
      return true;
    }
    case BeaconPacket::kId: {
      auto& beacon = static_cast<BeaconPacket&>(*packet);
      if (!MatchesDevice(beacon.device, *device) || beacon.device.channel >= Device::kChannelCount) {
        NET_THROW("Malformed BeaconPacket for device: (%u, %u, %u)", beacon.device.id, beacon.device.serialNumber,
                  beacon.device.channel);
      }
      if (Take(digest, datagram, window)) HandleBeaconPacket(device, beacon, datagram);
      return true;
    }
    case PingPacket::kId: {
      auto& ping = static_cast<PingPacket&>(*packet);
      if (!MatchesDevice(ping.device, *device) || ping.device.channel >= Device::kChannelCount) {
        NET_THROW("Malformed PingPacket for device (%u, %u, %u)", ping.device.id, ping.device.serialNumber,
                  ping.device.channel);
      }
      if (ping.device.channel == device->GetChannel()) return true;
      if (!Take(digest, datagram, window)) return true;
      // A ping of body version 1 carries no sending time: only the guard's window stands
      // for it, as for such a beacon.
      if (ping.currentTime != 0 && !context_.GetPingSendingTimes().TakeNewer(
                                       ping.hostId, ping.device.id, ping.device.serialNumber, ping.currentTime)) {
        HandleNotNewerPing(device, ping, datagram);
        return true;
      }
      HandlePingPacket(device, ping, datagram);
      return true;
    }
    default:
      NET_THROW("Received an unknown packet, id: %u", packet->GetId());
  }
}

bool DatagramDiscovery::Take(const DatagramReplayGuard::Digest& digest, const net::Datagram& datagram,
                             int64_t keepFor) {
  return replayGuard_.Take(digest, datagram.from.GetAddressText(), context_.Now(), keepFor) ==
         DatagramReplayGuard::Verdict::kFresh;
}

void DatagramDiscovery::HandleNotNewerPing(const std::shared_ptr<Device>& device, const PingPacket& ping,
                                           const net::Datagram& datagram) {
  // Said once per host at the level a log shows by default: a host whose clock stepped back
  // is no rare sight (a dual-boot computer's clock, a restored snapshot).
  const bool firstOfHost =
      refusedPingHosts_.size() < kMaxRefusedPingHosts && refusedPingHosts_.insert(ping.hostId).second;
  if (firstOfHost) {
    ORSOLO_LOG(kWarning, "PingPacket of host %s sent at %lld is not newer than one taken before: ignored.\n",
               ping.hostId.c_str(), static_cast<long long>(ping.currentTime));
  } else {
    ORSOLO_LOG(kDebug, "PingPacket of host %s sent at %lld is not newer than one taken before: ignored.\n",
               ping.hostId.c_str(), static_cast<long long>(ping.currentTime));
  }
  const uint32_t channel = ping.device.channel;
  if (channel < device->GetChannel() || device->GetPeerHostId(channel) != ping.hostId ||
      device->IsPeerConnected(channel)) {
    return;
  }
  ConnectionMgr& connections = context_.GetConnectionMgr();
  if (connections.CheckConnection(ping.hostId)) return;
  const uint16_t port = ping.port != 0 ? ping.port : datagram.from.GetPort();
  // Each try on its own: one that cannot even start (no route) leaves the other.
  auto initiate = [&](const net::SocketAddress& remote) {
    try {
      connections.InitiateConnection(ping.hostId, {remote, datagram.to.WithPort(0)}, device->CreateKeySet());
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
  };
  std::optional<std::string> lastMet = connections.GetLastMetAddresses().Find(ping.hostId);
  if (lastMet) {
    ORSOLO_LOG(kDebug, "Initiating connection where host %s was last met: (%u, %u, %u), to: %s:%u.\n",
               ping.hostId.c_str(), ping.device.id, ping.device.serialNumber, channel, lastMet->c_str(), port);
    initiate(net::SocketAddress::FromText(*lastMet, port));
  }
  // While this host asks for answers (its own discovery pass: forced from the window, or
  // the recovery's), the host may answer from where it is now (a new lease, another
  // network): it is tried there too. Only the tunnel's handshake, with the device's keys
  // and a live key exchange, makes it the peer's and its address the one last met; a
  // replayer's address gets a pending tunnel that ends at the handshake's bound.
  if (lastMet == datagram.from.GetAddressText() || !context_.GetDiscoveryMgr().IsDiscovering(*device)) return;
  ORSOLO_LOG(kDebug, "Initiating connection where host %s answered this host's discovery: (%u, %u, %u), to: %s:%u.\n",
             ping.hostId.c_str(), ping.device.id, ping.device.serialNumber, channel,
             datagram.from.GetAddressText().c_str(), port);
  initiate(datagram.from.WithPort(port));
}

void DatagramDiscovery::HandlePingPacket(const std::shared_ptr<Device>& device, const PingPacket& ping,
                                         const net::Datagram& datagram) {
  const int64_t now = context_.Now();
  const uint32_t channel = ping.device.channel;
  const std::string from = datagram.from.GetAddressText();
  const std::string to = datagram.to.GetAddressText();
  int64_t pingAge = std::clamp<int64_t>(ping.lastDeviceConnectTime - ping.currentTime, -now, 0);
  std::string peerHostId = device->GetPeerHostId(channel);
  int64_t peerAge = device->GetPeerLastConnectTime(channel) - now;
  ORSOLO_LOG(kDebug,
             "Received PingPacket: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, force: %s, connect port: %u, "
             "pingLastConnect: %lld\ndevice.peer[%u]: hostId: %s, devicePeerLastConnect: %lld.\n",
             ping.device.id, ping.device.serialNumber, channel, ping.hostId.c_str(), from.c_str(),
             datagram.from.GetPort(), to.c_str(), datagram.to.GetPort(), Bool(ping.force), ping.port,
             static_cast<long long>(pingAge), channel, peerHostId.c_str(), static_cast<long long>(peerAge));
  std::vector<Device::EventHandlerRef> discovered;
  if (peerHostId != ping.hostId) {
    if (!ping.force) {
      ORSOLO_LOG(kDebug, "Ignoring non matching PingPacket: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u.\n",
                 ping.device.id, ping.device.serialNumber, channel, ping.hostId.c_str(), from.c_str(),
                 datagram.from.GetPort(), to.c_str(), datagram.to.GetPort());
      return;
    }
    // The peer of a live tunnel stays: a forced ping naming another host (an old one sent
    // again, for one) moves nobody's peer while the device talks to its own.
    if (device->IsPeerConnected(channel)) {
      ORSOLO_LOG(kDebug,
                 "Ignoring PingPacket for a connected channel: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, "
                 "peer hostId: %s.\n",
                 ping.device.id, ping.device.serialNumber, channel, ping.hostId.c_str(), from.c_str(),
                 datagram.from.GetPort(), to.c_str(), datagram.to.GetPort(), peerHostId.c_str());
      return;
    }
    if (pingAge < peerAge) {
      ORSOLO_LOG(kDebug, "Ignoring older PingPacket: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u.\n",
                 ping.device.id, ping.device.serialNumber, channel, ping.hostId.c_str(), from.c_str(),
                 datagram.from.GetPort(), to.c_str(), datagram.to.GetPort());
      return;
    }
    device->SetPeerHostId(channel, ping.hostId);
    discovered = device->GetRegisteredEventHandlers();
  }
  ORSOLO_LOG(kDebug,
             "Setting PeerLastConnectTime: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, "
             "pingLastDeviceConnectTime: %lld.\n",
             ping.device.id, ping.device.serialNumber, channel, ping.hostId.c_str(), from.c_str(),
             datagram.from.GetPort(), to.c_str(), datagram.to.GetPort(), static_cast<long long>(pingAge));
  device->SetPeerLastConnectTime(channel, now + pingAge);
  bool initiate = channel > device->GetChannel();
  if (!initiate) {
    ORSOLO_LOG(kDebug,
               "Peer is responsible for initiating connection: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u.\n",
               ping.device.id, ping.device.serialNumber, channel, ping.hostId.c_str(), from.c_str(),
               datagram.from.GetPort(), to.c_str(), datagram.to.GetPort());
  }
  for (const auto& handler : discovered) handler->HandleDevicePeerDiscovered(*device, channel, ping.hostId);
  if (!initiate) return;
  net::SocketAddress remote = ping.port != 0 ? datagram.from.WithPort(ping.port) : datagram.from;
  ORSOLO_LOG(kDebug, "Initiating connection: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, force: %s.\n",
             ping.device.id, ping.device.serialNumber, channel, ping.hostId.c_str(), from.c_str(), remote.GetPort(),
             to.c_str(), datagram.to.GetPort(), Bool(ping.force));
  context_.GetConnectionMgr().InitiateConnection(ping.hostId, {remote, datagram.to.WithPort(0)},
                                                 device->CreateKeySet());
}

}  // namespace corvane::orsolo
