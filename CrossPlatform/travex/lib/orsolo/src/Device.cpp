/*
 * Turns protected frames and tunnel events into jobs on the device's worker, and keeps the
 * per-channel slots that say which peer is connected on which tunnel. A frame is parsed, decrypted
 * and placed by its triple on the calling thread; the worker then decodes the body and routes it
 * to the connect, transaction or handler code. Two hosts connect by one exchange, a client connect
 * answered by a server connect, and each side fills its slot on receiving the other's packet. One
 * mutex covers the enabled flag, the handlers and the slots; methods copy what they need under it
 * before they send or tell handlers.
 */
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"

#include <cerrno>
#include <future>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/DevicePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/ErrorPacket.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "Platform/net/MacKey.h"

namespace corvane::orsolo {
namespace {

// The device-level packets a device handles, with the names its messages use.
struct DevicePacketKind {
  uint32_t id;
  const char* name;
};
// An id absent from this table is refused in HandleTCPPacket before its payload is decrypted. An
// id added here also needs its body type in TripleOf and a route in Dispatch, whose default branch
// treats it as a transaction packet.
constexpr DevicePacketKind kDevicePacketKinds[] = {
    {ClientDeviceConnectPacket::kId, "ClientDeviceConnectPacket"},
    {ServerDeviceConnectPacket::kId, "ServerDeviceConnectPacket"},
    {DeviceDisconnectPacket::kId, "DeviceDisconnectPacket"},
    {ErrorPacket::kId, "ErrorPacket"},
    {DeviceDataPacket::kId, "DeviceDataPacket"},
    {TransactionStartPacket::kId, "TransactionStartPacket"},
    {TransactionStartedPacket::kId, "TransactionStartedPacket"},
    {TransactionCommitPacket::kId, "TransactionCommitPacket"},
    {TransactionCommittedPacket::kId, "TransactionCommittedPacket"},
    {TransactionAbortPacket::kId, "TransactionAbortPacket"},
    {TransactionAbortedPacket::kId, "TransactionAbortedPacket"},
    {TransactionRequestPacket::kId, "TransactionRequestPacket"},
    {TransactionResponsePacket::kId, "TransactionResponsePacket"},
};

// Null for an id that is not in the table; otherwise a pointer into the constant table, so the
// name can be carried into a queued job without a copy.
const DevicePacketKind* FindKind(uint32_t id) {
  for (const auto& kind : kDevicePacketKinds) {
    if (kind.id == id) return &kind;
  }
  return nullptr;
}

// The triple that opens every device-level packet.
const DeviceTriple* TripleOf(const Packet& packet) {
  // Dispatch dereferences the result unchecked, so the body of every packet kind in the table must
  // match one of these casts. The pointer leads into the packet and is good only as long as the
  // packet lives.
  if (auto* p = dynamic_cast<const DeviceHostPacketBody*>(&packet)) return &p->device;
  if (auto* p = dynamic_cast<const ErrorPacketBody*>(&packet)) return &p->device;
  if (auto* p = dynamic_cast<const DeviceBufferPacketBody*>(&packet)) return &p->device;
  if (auto* p = dynamic_cast<const TransactionStartPacketBody*>(&packet)) return &p->device;
  if (auto* p = dynamic_cast<const TransactionPacketBody*>(&packet)) return &p->device;
  if (auto* p = dynamic_cast<const TransactionDataPacketBody*>(&packet)) return &p->device;
  return nullptr;
}

// Null for packets outside a transaction, which Dispatch uses to leave the id out of its log line.
// HandleTransactionPacket dereferences the result and so must be given transaction packets only.
const net::Guid* TransactionIdOf(const Packet& packet) {
  if (auto* p = dynamic_cast<const TransactionStartPacketBody*>(&packet)) return &p->transactionId;
  if (auto* p = dynamic_cast<const TransactionPacketBody*>(&packet)) return &p->transactionId;
  if (auto* p = dynamic_cast<const TransactionDataPacketBody*>(&packet)) return &p->transactionId;
  return nullptr;
}

}  // namespace

// Checks the channel before the object exists, because the slots are indexed by it. The
// constructor is private, which rules out std::make_shared, and the device must be owned by a
// shared pointer because its jobs are queued with shared_from_this.
Device::Ref Device::Create(HostContext& context, uint32_t id, uint32_t serialNumber, uint32_t channel,
                           std::vector<uint8_t> random, const std::string& password) {
  CheckChannel(channel);
  return Ref(new Device(context, id, serialNumber, channel, std::move(random), password));
}

// Members are initialized in the order of their declaration: CreateKeySet reads keyMaterial_, so
// that member has to stay declared before keySet_. The job queue is declared last, so it is built
// after, and destroyed before, everything its jobs use.
Device::Device(HostContext& context, uint32_t id, uint32_t serialNumber, uint32_t channel,
               std::vector<uint8_t> random, const std::string& password)
    : context_(context),
      id_(id),
      serialNumber_(serialNumber),
      channel_(channel),
      keyMaterial_(DeviceKeySet::KeyMaterial(id, serialNumber, random, password)),
      keySet_(CreateKeySet()),
      jobQueue_("orsolo-device") {
  std::fill(random.begin(), random.end(), 0);
}

Device::~Device() {
  // A destructor is noexcept by default, so an exception leaving it would end the process; it is
  // logged instead.
  try {
    jobQueue_.Stop();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

net::KeySetRef Device::CreateKeySet() const { return DeviceKeySet::FromKeyMaterial(keyMaterial_); }

std::array<uint8_t, 32> Device::DeriveValue(std::string_view label) const {
  net::MacKey key(keyMaterial_);
  return key.Sign({std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(label.data()), label.size())});
}

void Device::CheckChannel(uint32_t channel) {
  // Channels run from 0 to 2, so 3 throws. Methods that index peers_ with a caller's channel call
  // this first, since the array access itself is not checked.
  if (channel >= kChannelCount) {
    throw net::Exception::FromErrno(NET_HERE, EINVAL, "channel " + std::to_string(channel));
  }
}

bool Device::IsEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void Device::SetEnabled(bool enabled) {
  std::vector<std::string> connectedHosts;
  std::vector<EventHandlerRef> handlers;
  {
    std::lock_guard lock(mutex_);
    // Only a change from enabled to disabled goes on to the teardown below. Enabling a disabled
    // device, or repeating the present state, just stores the flag and tells no handler.
    if (enabled_ == enabled || enabled) {
      enabled_ = enabled;
      return;
    }
    enabled_ = false;
    for (uint32_t channel = 0; channel < kChannelCount; ++channel) {
      Peer& peer = peers_[channel];
      // Slots without a tunnel are passed over and keep their host and last connect time; only
      // connected ones are reset.
      if (channel == channel_ || peer.hostId.empty() || !peer.tunnel) continue;
      connectedHosts.push_back(peer.hostId);
      // Clears the host name along with the tunnel, so a later HandleConnectionTerminated for that
      // host no longer finds this slot. Handlers hear of the change through HandleDeviceDisabled
      // instead.
      peer = Peer{};
    }
    handlers = eventHandlers_;
  }
  // The mutex is released by now: it is not recursive, and a handler that asks the device for its
  // state would otherwise deadlock.
  for (const auto& hostId : connectedHosts) context_.GetConnectionMgr().ShutdownConnection(hostId, id_, serialNumber_);
  for (const auto& handler : handlers) handler->HandleDeviceDisabled(*this);
}

void Device::RegisterEventHandler(const EventHandlerRef& handler) {
  std::lock_guard lock(mutex_);
  // Registering the same handler twice has no effect, so it is told of each event once.
  if (std::find(eventHandlers_.begin(), eventHandlers_.end(), handler) == eventHandlers_.end()) {
    eventHandlers_.push_back(handler);
  }
}

void Device::UnregisterEventHandler(const EventHandlerRef& handler) {
  std::lock_guard lock(mutex_);
  // Does nothing for an unknown handler. A round of calls that already copied the list can still
  // reach the handler after this returns; the copied reference keeps it alive until then.
  std::erase(eventHandlers_, handler);
}

std::vector<Device::EventHandlerRef> Device::GetRegisteredEventHandlers() const {
  std::lock_guard lock(mutex_);
  return eventHandlers_;
}

std::string Device::GetPeerHostId(uint32_t channel) const {
  CheckChannel(channel);
  std::lock_guard lock(mutex_);
  return peers_[channel].hostId;
}

void Device::SetPeerHostId(uint32_t channel, const std::string& hostId) {
  CheckChannel(channel);
  std::lock_guard lock(mutex_);
  ORSOLO_LOG(kDebug, "SetPeerHostId: (%u, %u, %u), channel: %u, oldHostId: %s, newHostId: %s.\n", id_, serialNumber_,
             channel_, channel, peers_[channel].hostId.c_str(), hostId.c_str());
  // Changes the name alone: the slot's tunnel and last connect time stay as they are.
  peers_[channel].hostId = hostId;
}

int64_t Device::GetPeerLastConnectTime(uint32_t channel) const {
  CheckChannel(channel);
  std::lock_guard lock(mutex_);
  return peers_[channel].lastConnectTime;
}

void Device::SetPeerLastConnectTime(uint32_t channel, int64_t time) {
  CheckChannel(channel);
  std::lock_guard lock(mutex_);
  ORSOLO_LOG(kDebug, "SetPeerLastConnectTime: (%u, %u, %u), channel: %u, old: %lld, new: %lld.\n", id_, serialNumber_,
             channel_, channel, static_cast<long long>(peers_[channel].lastConnectTime),
             static_cast<long long>(time));
  peers_[channel].lastConnectTime = time;
}

bool Device::IsPeerConnected(uint32_t channel) const {
  CheckChannel(channel);
  std::lock_guard lock(mutex_);
  return peers_[channel].tunnel != nullptr;
}

bool Device::IsConnectedTo(const std::string& hostId) const {
  std::lock_guard lock(mutex_);
  for (uint32_t channel = 0; channel < kChannelCount; ++channel) {
    // A name set on this host's own channel does not count, nor does a paired host without a
    // tunnel.
    if (channel != channel_ && peers_[channel].hostId == hostId && peers_[channel].tunnel) return true;
  }
  return false;
}

// Only sends the notice. The slots keep their tunnels until a disconnect packet, a terminated
// connection or SetEnabled clears them, so IsPeerConnected may still be true right after this
// call.
void Device::Disconnect() {
  ORSOLO_LOG(kDebug, "Disconnecting device: (%u, %u, %u).\n", id_, serialNumber_, channel_);
  std::vector<Tunnel::Ref> tunnels;
  {
    std::lock_guard lock(mutex_);
    for (uint32_t channel = 0; channel < kChannelCount; ++channel) {
      if (channel != channel_ && peers_[channel].tunnel) tunnels.push_back(peers_[channel].tunnel);
    }
  }
  DeviceDisconnectPacket packet(GetTriple(), context_.GetGlobalInfo().GetHostId());
  for (const auto& tunnel : tunnels) SendOn(tunnel, packet);
}

void Device::SendPeerPacket(uint32_t channel, net::Buffer packet) {
  CheckChannel(channel);
  // This host's own slot never gets a tunnel, so the mistake is reported as a bad argument and not
  // as a missing connection.
  if (channel == channel_) throw net::Exception::FromErrno(NET_HERE, EINVAL, "own channel " + std::to_string(channel));
  Tunnel::Ref tunnel;
  {
    std::lock_guard lock(mutex_);
    tunnel = peers_[channel].tunnel;
    if (!tunnel) NET_THROW("Host @ channel %u is not connected.", channel);
    ORSOLO_LOG(kDebug, "Sending packet to peer: %s @ channel: %u.\n", peers_[channel].hostId.c_str(), channel);
  }
  // The local reference keeps the tunnel alive here even if the worker empties the slot once the
  // lock is released.
  tunnel->SendDevicePacket(*this, std::move(packet));
}

void Device::SendOn(const Tunnel::Ref& tunnel, const Packet& packet) {
  tunnel->SendDevicePacket(*this, packet.Serialize(*keySet_));
}

void Device::Queue(Job job) { jobQueue_.EnqueueJob(std::move(job)); }

// Must not be called from a job or from a handler running on the worker: the wait would block the
// very thread that has to run the queued job.
void Device::Flush() {
  std::promise<void> ran;
  Queue([&ran](const std::atomic<bool>&) { ran.set_value(); });
  ran.get_future().wait();
}

// Reads `done` again before each handler, so a stop takes effect between two calls and never
// interrupts one. Callers pass a copy of the list, so handlers may register or unregister during
// the round. An exception from a handler skips the remaining ones and is logged by the job that
// runs the round.
template <typename Call>
void Device::Tell(const std::vector<EventHandlerRef>& handlers, const std::atomic<bool>& done, Call call) {
  for (const auto& handler : handlers) {
    if (done) return;
    call(*handler);
  }
}

// Runs on the caller's thread up to the point where the job is queued. No exception reaches the
// tunnel: a malformed frame, an unknown id or a failed decryption ends in the log and the frame is
// dropped.
void Device::HandleTCPPacket(const Tunnel::Ref& tunnel, net::Buffer buffer) {
  try {
    Parser parser;
    PacketHeader header;
    net::Buffer payload;
    if (!parser.HandleBuffer(buffer, header, payload)) NET_THROW("%s", "Received an unrecognized packet.");
    const DevicePacketKind* kind = FindKind(header.id);
    if (!kind) NET_THROW("Received an unknown packet, id: %u", header.id);
    // Held by shared pointer because a job is a std::function, whose closure must be copyable;
    // copying the closure then copies a reference and not the plaintext.
    auto plaintext = std::make_shared<net::Buffer>(PacketProtection::Unprotect(payload.Readable(), *keySet_));
    // Every device-level body opens with the sender's triple: the packet is placed by it
    // before its body (an error's or an entry's text among them) is decoded.
    DeviceTriple triple;
    {
      net::Buffer opening = net::Buffer::FromBytes(plaintext->Readable());
      // Skips the 32-bit value in front of the triple. The reading goes through a separate buffer
      // so that `plaintext` stays at its start for the full decode on the worker.
      opening.ReadU32();
      triple.Read(opening);
    }
    if (triple.id != id_ || triple.serialNumber != serialNumber_) {
      NET_THROW("%s device (%u, %u) does not match (%u, %u)", kind->name, triple.id, triple.serialNumber, id_,
                serialNumber_);
    }
    // On a device whose own channel is 1, packets from 0 and 2 pass while 1 and 3 are dropped. The
    // worker indexes peers_ with this channel without checking it again, so this test has to come
    // before the job is queued.
    if (triple.channel >= kChannelCount || triple.channel == channel_) {
      ORSOLO_LOG_LIMITED(dropLog_, tunnel->GetAddresses().first.GetAddressText(), kError,
                         "Dropped %s from channel %u: (%u, %u, %u).\n", kind->name, triple.channel, id_,
                         serialNumber_, channel_);
      return;
    }
    // Capturing `self` keeps the device alive until the job has run or been discarded.
    Queue([self = shared_from_this(), tunnel, header, name = kind->name, channel = triple.channel,
           plaintext](const std::atomic<bool>& done) {
      if (done) return;
      // The outer try covers only the queueing. The job runs later on the worker, where its
      // exceptions need a catch of their own.
      try {
        self->Dispatch(tunnel, header, name, channel, *plaintext, done);
      } catch (...) {
        ORSOLO_LOG_CAUGHT();
      }
    });
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

bool Device::ComesFromSlot(const Tunnel::Ref& tunnel, uint32_t channel, const char* what) {
  {
    std::lock_guard lock(mutex_);
    // Compares the tunnel itself and not its host, so a packet arriving on a second tunnel from
    // the connected peer is dropped too. An empty slot matches no tunnel.
    if (peers_[channel].tunnel == tunnel) return true;
  }
  ORSOLO_LOG_LIMITED(dropLog_, tunnel->GetAddresses().first.GetAddressText(), kError,
                     "Dropped %s from channel %u: its peer is not connected on %s.\n", what, channel,
                     tunnel->GetConnectionString().c_str());
  return false;
}

void Device::Dispatch(const Tunnel::Ref& tunnel, const PacketHeader& header, const char* name, uint32_t channel,
                      net::Buffer& plaintext, const std::atomic<bool>& done) {
  // A packet for a slot that does not hold its tunnel is dropped before its body is decoded.
  switch (header.id) {
    // These pass without a slot check because a connect is what fills the slot. Their handlers
    // compare the host they name with the tunnel's host instead.
    case ClientDeviceConnectPacket::kId:
    case ServerDeviceConnectPacket::kId:
    case DeviceDisconnectPacket::kId:
      break;
    case ErrorPacket::kId:
    case DeviceDataPacket::kId:
      if (!ComesFromSlot(tunnel, channel, name)) return;
      break;
    default:
      if (!ComesFromSlot(tunnel, channel, "transaction packet")) return;
      break;
  }
  Packet::Ptr decoded = Packet::Get(header, plaintext);
  // Points into `decoded`, as the transaction id does. The lambdas below may capture such
  // references because Tell calls the handlers before Dispatch returns.
  const DeviceTriple& sender = *TripleOf(*decoded);
  const net::Guid* transactionId = TransactionIdOf(*decoded);
  ORSOLO_LOG(kDebug, "Received %s: (%u, %u, %u)%s%s\n", name, sender.id, sender.serialNumber, sender.channel,
             transactionId ? ", transactionId: " : "", transactionId ? transactionId->ToHexString().c_str() : "");
  Packet& packet = *decoded;
  switch (packet.GetId()) {
    case ClientDeviceConnectPacket::kId:
    case ServerDeviceConnectPacket::kId: {
      auto& connect = dynamic_cast<DeviceHostPacketBody&>(packet);
      return HandleDeviceConnect(tunnel, sender, connect.hostId, packet.GetId() == ClientDeviceConnectPacket::kId,
                                 done);
    }
    case DeviceDisconnectPacket::kId:
      return HandleDeviceDisconnect(tunnel, sender, dynamic_cast<DeviceHostPacketBody&>(packet).hostId, done);
    case ErrorPacket::kId: {
      const net::Exception& error = dynamic_cast<ErrorPacketBody&>(packet).exception;
      return Tell(GetRegisteredEventHandlers(), done,
                  [&](EventHandler& handler) { handler.HandleDeviceError(*this, sender.channel, error); });
    }
    case DeviceDataPacket::kId: {
      // A view into the packet's buffer, which dies with the packet: a handler that needs the data
      // after its call has to copy it.
      auto bytes = dynamic_cast<DeviceBufferPacketBody&>(packet).buffer.Readable();
      return Tell(GetRegisteredEventHandlers(), done, [&](EventHandler& handler) {
        handler.HandleDeviceData(*this, sender.channel, bytes.data(), static_cast<uint32_t>(bytes.size()));
      });
    }
    default:
      return HandleTransactionPacket(packet, sender.channel, done);
  }
}

void Device::SendDeviceConnect(const Tunnel::Ref& tunnel, bool fromClient) {
  DeviceTriple own = GetTriple();
  std::string hostId = context_.GetGlobalInfo().GetHostId();
  ORSOLO_LOG(kDebug, "Sending %s: (%u, %u, %u), %s\n", fromClient ? "ClientDeviceConnectPacket" : "ServerDeviceConnectPacket",
             id_, serialNumber_, channel_, tunnel->GetConnectionString().c_str());
  // The flag decides whether the peer answers: a client connect draws a server connect, and a
  // server connect draws nothing, which ends the exchange.
  if (fromClient) {
    SendOn(tunnel, ClientDeviceConnectPacket(own, hostId));
  } else {
    SendOn(tunnel, ServerDeviceConnectPacket(own, hostId));
  }
}

void Device::HandleDeviceConnect(const Tunnel::Ref& tunnel, const DeviceTriple& sender, const std::string& hostId,
                                 bool fromClient, const std::atomic<bool>& done) {
  if (hostId != tunnel->GetHostId()) {
    ORSOLO_LOG(kError, "Dropped a device connect naming host %s on %s.\n", hostId.c_str(),
               tunnel->GetConnectionString().c_str());
    return;
  }
  // Answered before the slot is looked at, so a repeated connect gets its answer even when the
  // slot is taken. It also goes to the tunnel before any handler hears of the peer and can send to
  // it. If the send throws, the slot stays unfilled.
  if (fromClient) SendDeviceConnect(tunnel, false);
  std::vector<EventHandlerRef> handlers;
  {
    std::lock_guard lock(mutex_);
    Peer& peer = peers_[sender.channel];
    // The first tunnel keeps the slot: a further connect for this channel changes nothing and
    // tells no handler.
    if (peer.tunnel) return;
    peer.hostId = hostId;
    peer.tunnel = tunnel;
    handlers = eventHandlers_;
    ORSOLO_LOG(kDebug, "Calling %d HandleDevicePeerConnected event handlers, hostId %s.\n",
               static_cast<int>(handlers.size()), hostId.c_str());
  }
  Tell(handlers, done,
       [&](EventHandler& handler) { handler.HandleDevicePeerConnected(*this, sender.channel, hostId); });
}

void Device::HandleDeviceDisconnect(const Tunnel::Ref& tunnel, const DeviceTriple& sender, const std::string& hostId,
                                    const std::atomic<bool>& done) {
  if (hostId != tunnel->GetHostId()) {
    ORSOLO_LOG(kError, "Dropped a device disconnect naming host %s on %s.\n", hostId.c_str(),
               tunnel->GetConnectionString().c_str());
    return;
  }
  std::vector<EventHandlerRef> handlers;
  {
    std::lock_guard lock(mutex_);
    Peer& peer = peers_[sender.channel];
    // A repeated disconnect, or one that arrives after the slot was already emptied, ends here.
    if (peer.hostId != hostId || !peer.tunnel) return;
    peer.tunnel.reset();
    handlers = eventHandlers_;
  }
  if (handlers.empty()) return;
  if (context_.GetConnectionMgr().ShutdownConnection(hostId, id_, serialNumber_)) return;
  Tell(handlers, done,
       [&](EventHandler& handler) { handler.HandleDevicePeerDisconnected(*this, sender.channel, hostId); });
}

void Device::HandleTransactionPacket(Packet& packet, uint32_t channel, const std::atomic<bool>& done) {
  const net::Guid& transactionId = *TransactionIdOf(packet);
  std::string idText = transactionId.ToHexString();
  uint32_t packetId = packet.GetId();
  // True for the four packets that ask this host to act. Their failures go back to the peer as an
  // ErrorPacket, while failures of the four replies are rethrown and logged by the job. A received
  // ErrorPacket is only passed to handlers, so two hosts cannot answer each other's errors in a
  // loop.
  bool serving = packetId == TransactionStartPacket::kId || packetId == TransactionCommitPacket::kId ||
                 packetId == TransactionAbortPacket::kId || packetId == TransactionRequestPacket::kId;
  try {
    Transaction::Ref transaction;
    // A start creates its transaction from the type it names; the other packets must find an
    // existing one by id.
    if (packetId == TransactionStartPacket::kId) {
      uint32_t type = dynamic_cast<TransactionStartPacketBody&>(packet).type;
      transaction = Transaction::Get(type, shared_from_this(), channel, transactionId, context_.Now());
      if (!transaction) NET_THROW("Unable to find transaction handler for type: %u, id: %s", type, idText.c_str());
    } else {
      transaction = context_.GetTransactionMgr().GetTransaction(transactionId);
    }
    if (!transaction) {
      // A commit for an unknown id throws here and is answered below, whereas a committed reply
      // for an unknown id is reported to this host's own handlers as a device error.
      if (serving) NET_THROW("Unable to find transaction for id: %s", idText.c_str());
      net::Exception missing =
          net::Exception::Formatted(NET_HERE, "Unable to find transaction for id: %s", idText.c_str());
      return Tell(GetRegisteredEventHandlers(), done,
                  [&](EventHandler& handler) { handler.HandleDeviceError(*this, channel, missing); });
    }
    switch (packetId) {
      case TransactionStartPacket::kId: return transaction->Start();
      case TransactionStartedPacket::kId: return transaction->Started();
      case TransactionCommitPacket::kId: return transaction->Commit();
      case TransactionCommittedPacket::kId: return transaction->Committed();
      case TransactionAbortPacket::kId: return transaction->Abort();
      case TransactionAbortedPacket::kId: return transaction->Aborted();
      case TransactionRequestPacket::kId:
        // The buffer is moved out of the packet, which must not be read for its data afterwards.
        return transaction->Request(std::move(dynamic_cast<TransactionDataPacketBody&>(packet).buffer));
      case TransactionResponsePacket::kId:
        return transaction->Response(std::move(dynamic_cast<TransactionDataPacketBody&>(packet).buffer));
    }
  } catch (const net::Exception& exception) {
    // Only net::Exception is caught here; anything else a transaction throws reaches the job's
    // catch and gets no answer.
    if (!serving) throw;
    // The serving side answers its failures to the peer that asked.
    try {
      // Throws when the peer's slot has been emptied in the meantime. That is logged, as there is
      // then no tunnel left to answer on.
      SendPeerPacket(channel, ErrorPacket(GetTriple(), exception).Serialize(*keySet_));
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
  }
}

void Device::HandleConnectionError(const Tunnel::Ref& tunnel, const net::Exception& exception) {
  // A tunnel accepted from anybody and not promoted: its errors are anybody's to cause.
  if (!tunnel->IsInitiator() && tunnel->GetState() != Tunnel::Connected) {
    ORSOLO_LOG_LIMITED(context_.GetConnectionMgr().GetStrangerLog(), tunnel->GetAddresses().first.GetAddressText(),
                       kDebug, "Connection error on tunnel: %s.\n%s\n", tunnel->GetConnectionString().c_str(),
                       exception.Report().c_str());
    return;
  }
  ORSOLO_LOG(kDebug, "Connection error on tunnel: %s.\n%s\n", tunnel->GetConnectionString().c_str(),
             exception.Report().c_str());
}

// Only logs: an established tunnel does not yet make the peer connected. The slot is filled when a
// device connect arrives on it.
void Device::HandleConnectionEstablished(const Tunnel::Ref& tunnel, bool initiated) {
  const auto& [peer, local] = tunnel->GetAddresses();
  ORSOLO_LOG(kDebug,
             "Received HandleConnectionEstablished: (%u, %u, %u), hostId: %s, from: %s:%u, to: %s:%u, initiator: %s.\n",
             id_, serialNumber_, channel_, tunnel->GetHostId().c_str(), peer.GetAddressText().c_str(), peer.GetPort(),
             local.GetAddressText().c_str(), local.GetPort(), initiated ? "true" : "false");
}

void Device::HandleConnectionOpened(const Tunnel::Ref& tunnel) {
  // The device introduces itself on a tunnel its host opened; the peer's answer proves the
  // tunnel.
  try {
    Queue([self = shared_from_this(), tunnel](const std::atomic<bool>& done) {
      if (done) return;
      try {
        std::string hostId = tunnel->GetHostId();
        bool known = false;
        {
          std::lock_guard lock(self->mutex_);
          for (uint32_t channel = 0; channel < kChannelCount && !known; ++channel) {
            // Only a host already paired on another channel gets the introduction; for any other
            // host the tunnel is left without one. The loop stops at the first match.
            known = channel != self->channel_ && self->peers_[channel].hostId == hostId;
          }
        }
        if (known) self->SendDeviceConnect(tunnel, true);
      } catch (...) {
        ORSOLO_LOG_CAUGHT();
      }
    });
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void Device::HandleConnectionTerminated(const std::string& hostId, const net::SocketAddress& address) {
  ORSOLO_LOG(kDebug, "Received HandleConnectionTerminated: (%u, %u, %u), hostId: %s (%s).\n", id_, serialNumber_,
             channel_, hostId.c_str(), address.ToString().c_str());
  try {
    // The host id is captured by copy because the job may run after the caller's string is gone.
    Queue([self = shared_from_this(), hostId](const std::atomic<bool>&) {
      try {
        std::vector<EventHandlerRef> handlers;
        uint32_t channel = 0;
        {
          std::lock_guard lock(self->mutex_);
          for (; channel < kChannelCount; ++channel) {
            if (channel != self->channel_ && self->peers_[channel].hostId == hostId) break;
          }
          // The loop leaves `channel` at 3 when no slot names the host. A slot already without a
          // tunnel also ends the job, so one lost connection is not announced twice.
          if (channel == kChannelCount || !self->peers_[channel].tunnel) return;
          ORSOLO_LOG(kDebug, "Handling HandleConnectionTerminated for device: (%u, %u, %u), for peer: (%s, %u).\n",
                     self->id_, self->serialNumber_, self->channel_, hostId.c_str(), channel);
          self->peers_[channel].tunnel.reset();
          handlers = self->eventHandlers_;
        }
        // Unlike Tell, this loop does not look at `done`: once the slot is emptied, the handlers
        // are told even if the worker is stopping.
        for (const auto& handler : handlers) handler->HandleDevicePeerDisconnected(*self, channel, hostId);
      } catch (...) {
        ORSOLO_LOG_CAUGHT();
      }
    });
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

}  // namespace corvane::orsolo
