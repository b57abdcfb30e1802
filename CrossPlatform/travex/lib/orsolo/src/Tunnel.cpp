/*
 * Runs one TCP connection between two hosts as a keyed tunnel, from handshake to close. The
 * connecting side goes from Disconnected over ClientHelloSent to Connected, the accepting side
 * from Accepted over ServerHelloSent to Connected, and a packet that does not fit the state
 * raises. Bytes from the stream are queued as jobs, cut into frames by the parser and dispatched
 * by HandlePacket; an exception on that path goes to HandleStreamError, which reports it before
 * closing. Sends and changes to the session keys share sendMutex_, so a frame is built and written
 * under one set of keys.
 */
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"

#include <unistd.h>


#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "Platform/net/DHSharedSecret.h"
#include "Platform/net/FormatText.h"

namespace corvane::orsolo {
namespace {

// Both forms take the current state first and the required one second.
constexpr const char* kInvalidState = "Invalid tunnel state (%u, %u).";
constexpr const char* kInvalidStateColon = "Invalid tunnel state: (%u, %u).";

// Each accepted session gets a Diffie-Hellman secret of its own, so its keys are not those of any
// device.
net::KeySetRef NewSessionKeySet() { return std::make_shared<net::KeySet>(std::make_unique<net::DHSharedSecret>()); }

}  // namespace

const char* Tunnel::StateToString(uint32_t state) {
  switch (state) {
    case Disconnected: return "Disconnected";
    case Accepted: return "Accepted";
    case ClientHelloSent: return "ClientHelloSent";
    case ServerHelloSent: return "ServerHelloSent";
    case Connected: return "Connected";
  }
  return "unknown";
}

// The connecting side knows from the start whom it calls and with which keys. The parser's bound
// is exclusive, hence the + 1: a handshake payload of exactly kHandshakeMaxPayload bytes still
// passes.
Tunnel::Tunnel(HostContext& context, std::string hostId, Addresses addresses, net::KeySetRef keySet)
    : context_(context),
      hold_(context),
      initiator_(true),
      creationTime_(context.Now()),
      hostId_(std::move(hostId)),
      addresses_(std::move(addresses)),
      keySet_(std::move(keySet)),
      parser_(kHandshakeMaxPayload + 1),
      state_(Disconnected),
      lastSendTime_(creationTime_),
      lastReceiveTime_(creationTime_),
      stream_(context.GetIoLoop()),
      jobQueue_("orsolo-tunnel") {}

// The accepting side has neither a host id nor a key set yet; HandleClientHello fills in both. The
// first address is the peer's and the second this host's, the order Connect and the log lines
// count on.
Tunnel::Tunnel(HostContext& context, int fd)
    : context_(context),
      hold_(context),
      initiator_(false),
      creationTime_(context.Now()),
      addresses_(net::SocketAddress::PeerOf(fd), net::SocketAddress::LocalOf(fd)),
      parser_(kHandshakeMaxPayload + 1),
      state_(Accepted),
      lastSendTime_(creationTime_),
      lastReceiveTime_(creationTime_),
      stream_(context.GetIoLoop(), fd),
      jobQueue_("orsolo-tunnel") {}

Tunnel::Ref Tunnel::CreateClient(HostContext& context, std::string hostId, Addresses addresses,
                                 net::KeySetRef keySet) {
  Ref tunnel(new Tunnel(context, std::move(hostId), std::move(addresses), std::move(keySet)));
  context.AddTunnel(tunnel);
  return tunnel;
}

Tunnel::Ref Tunnel::Accept(HostContext& context, int fd) {
  Ref tunnel;
  try {
    tunnel = Ref(new Tunnel(context, fd));
  } catch (...) {
    ::close(fd);
    throw;
  }
  context.AddTunnel(tunnel);
  if (!context.GetConnectionMgr().AddPendingConnection(tunnel)) {
    return nullptr;  // the socket closes with the tunnel; the manager logged why
  }
  // Registered last, so a tunnel the manager turned away is never hooked up for reads. It needs a
  // shared reference, which the constructor could not give.
  tunnel->stream_.Register(tunnel);
  return tunnel;
}

// The queue is stopped before the members its jobs use are destroyed. An exception must not leave
// a destructor, as that would end the process.
Tunnel::~Tunnel() {
  try {
    jobQueue_.Stop();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

// Binds to the local address of the pair with port 0, which lets the system pick a free port, so
// the connection leaves from the chosen interface address. The tunnel must already be owned by a
// Ref, as shared_from_this throws otherwise; CreateClient sees to that.
void Tunnel::Connect() {
  stream_.Bind(addresses_.second.WithPort(0));
  stream_.Connect(addresses_.first);
  stream_.Register(shared_from_this());
}

// Returns a copy made under the lock, because on the accepting side HandleClientHello writes the
// id while other threads may ask for it.
std::string Tunnel::GetHostId() const {
  std::lock_guard lock(hostIdMutex_);
  return hostId_;
}

std::string Tunnel::GetConnectionString() const {
  return net::Format("peer: %s (%s:%u), host: %s (%s:%u)", GetHostId().c_str(),
                         addresses_.first.GetAddressText().c_str(), addresses_.first.GetPort(),
                         context_.GetGlobalInfo().GetHostId().c_str(), addresses_.second.GetAddressText().c_str(),
                         addresses_.second.GetPort());
}

void Tunnel::Shutdown() { stream_.Shutdown(); }

void Tunnel::HandleTCPSocketConnected() {
  if (disconnected_) return;
  try {
    ORSOLO_LOG(kDebug, "TCP socket connected, %s\n", GetConnectionString().c_str());
    if (state_ != Disconnected) NET_THROW(kInvalidStateColon, state_.load(), 0u);
    {
      std::lock_guard lock(sendMutex_);
      // Only the Diffie-Hellman secret is new. The hello and its answer still travel under the
      // keys given to CreateClient, since the peer opens the hello with a device's key set;
      // HandleServerHello derives the session keys later from this secret and the peer's public
      // key.
      keySet_->SetSharedSecret(std::make_unique<net::DHSharedSecret>());
    }
    ORSOLO_LOG(kDebug, "Sending ClientHelloPacket, %s\n", GetConnectionString().c_str());
    ClientHelloPacket hello(context_.GetGlobalInfo().GetHostId(), net::Buffer::FromBytes(keySet_->GetPublicKey()));
    Send(hello, *keySet_);
    state_ = ClientHelloSent;
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void Tunnel::HandleStreamRead(net::Buffer buffer) {
  try {
    // The job owns the bytes and a reference to the tunnel, so both outlast the caller. It is
    // mutable because parsing moves the buffer's read position. Bytes still queued when the tunnel
    // closes are dropped.
    jobQueue_.EnqueueJob([self = shared_from_this(), buffer = std::move(buffer)](const std::atomic<bool>& done) mutable {
      if (done || self->disconnected_) return;
      self->Parse(buffer);
    });
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void Tunnel::Parse(net::Buffer& buffer) {
  try {
    parser_.HandleBuffer(buffer, *this);
  } catch (const net::Exception& exception) {
    HandleStreamError(exception);
  } catch (const std::exception& exception) {
    // Other standard exceptions are wrapped, so that the report to the manager has one form.
    HandleStreamError(net::Exception(NET_HERE, net::Exception::kLayerError, exception.what()));
  }
}

void Tunnel::HandleStreamError(const net::Exception& exception) {
  if (disconnected_) return;
  // Once connected, a frame that this tunnel's own keys cannot open is no other device's
  // (the case the filter is for) but one that does not belong here: it is reported too.
  if (net::Exception::FilterException(exception) || state_ == Connected) {
    // Lines about strangers go through a log limited per address, so that one address cannot fill
    // the log by reconnecting.
    if (IsStrangers()) {
      ORSOLO_LOG_LIMITED(context_.GetConnectionMgr().GetStrangerLog(), addresses_.first.GetAddressText(), kError,
                         "%s, %s\n", exception.Report().c_str(), GetConnectionString().c_str());
    } else {
      ORSOLO_LOG(kError, "%s, %s\n", exception.Report().c_str(), GetConnectionString().c_str());
    }
  }
  try {
    // The report goes out before Close gives the tunnel to ReapDeadConnection.
    context_.GetConnectionMgr().ReportConnectionError(shared_from_this(), exception);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
    return;
  }
  Close();
}

void Tunnel::HandleStreamDisconnect() {
  // Behind the reads queued before the end, so that the peer's last packets are handled.
  try {
    // Unlike a read job, this one ignores the queue's flag and closes the tunnel even when the
    // flag is set.
    jobQueue_.EnqueueJob([self = shared_from_this()](const std::atomic<bool>&) { self->Close(); });
  } catch (...) {
    Close();  // the queue is stopping
  }
}

void Tunnel::Close() {
  // The exchange lets one caller through; a read error and a disconnect that meet here do the work
  // below once.
  if (disconnected_.exchange(true)) return;
  // The stream lets go of its reference to this tunnel below.
  Ref self = shared_from_this();
  try {
    if (IsStrangers()) {
      ORSOLO_LOG_LIMITED(context_.GetConnectionMgr().GetStrangerLog(), addresses_.first.GetAddressText(), kDebug,
                         "Stream disconnect, %s\n", GetConnectionString().c_str());
    } else {
      ORSOLO_LOG(kDebug, "Stream disconnect, %s\n", GetConnectionString().c_str());
    }
    context_.GetConnectionMgr().ReapDeadConnection(self);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
  stream_.Delete();
  // From here on SendConnected raises the invalid state error.
  state_ = Disconnected;
}

// The state is read once, so the value in the message is the one that failed the test.
void Tunnel::RequireState(uint32_t required, const char* format) const {
  uint32_t state = state_;
  if (state != required) NET_THROW(format, state, required);
}

// Opens the payload with the given keys and returns it as the expected class. An unregistered id,
// a packet whose own id differs from the header's, and a packet of another class all raise, so
// callers never get null.
template <typename PacketType>
std::unique_ptr<PacketType> Tunnel::Decode(const PacketHeader& header, const net::Buffer& payload,
                                           const net::KeySet& keySet) {
  Packet::Ptr packet = Packet::Get(header, payload, keySet);
  if (!packet) NET_THROW("Unable to find packet handler for id: %u.", header.id);
  if (packet->GetId() != header.id) {
    NET_THROW("Parsed packet id: %u does not match packet header id: %u.", packet->GetId(), header.id);
  }
  // The cast comes before release: if it fails, packet still owns the object and frees it when the
  // exception leaves.
  auto* typed = dynamic_cast<PacketType*>(packet.get());
  if (!typed) NET_THROW("Unable to find packet handler for id: %u.", header.id);
  packet.release();
  return std::unique_ptr<PacketType>(typed);
}

// Each case checks the state before its payload is decoded, so a packet out of turn costs no
// decryption. A second ClientHello, for example, finds ServerHelloSent instead of Accepted and
// raises.
void Tunnel::HandlePacket(const PacketHeader& header, net::Buffer payload) {
  // Stamped ahead of the checks, so a frame refused below counts as received too.
  lastReceiveTime_ = context_.Now();
  switch (header.id) {
    case ClientHelloPacket::kId:
      RequireState(Accepted, kInvalidState);
      return HandleClientHello(header, payload);
    case ServerHelloPacket::kId:
      RequireState(ClientHelloSent, kInvalidState);
      return HandleServerHello(header, payload);
    case PromoteConnectionPacket::kId:
      RequireState(ServerHelloSent, kInvalidState);
      return HandlePromoteConnection(header, payload);
    case GlobalDataPacket::kId:
      RequireState(Connected, kInvalidState);
      return HandleGlobalData(header, payload);
    case DeviceDataPacket::kId:
      RequireState(Connected, kInvalidState);
      return HandleDeviceData(header, payload);
    case HeartbeatPacket::kId:
      RequireState(Connected, kInvalidStateColon);
      return HandleHeartbeat(header, payload);
    default:
      NET_THROW("Received an unknown packet, id: %u.", header.id);
  }
}

// Answers the first packet of a connecting host. The frame header does not say which device's keys
// were used, so they are tried one after another until one opens the hello. The checks then run
// from cheap to costly: copies, the host id, the budget, and only at the end a new key pair and
// the answer.
void Tunnel::HandleClientHello(const PacketHeader& header, const net::Buffer& payload) {
  std::vector<std::shared_ptr<Device>> devices;
  context_.GetDeviceMgr().GetDevices(devices);
  std::unique_ptr<ClientHelloPacket> hello;
  std::shared_ptr<Device> matched;
  for (const auto& device : devices) {
    try {
      hello = Decode<ClientHelloPacket>(header, payload, *device->GetKeySet());
      matched = device;
      // The device is kept because the answer has to go out under the same keys.
      break;
    } catch (const net::Exception&) {
      // Another device's keys: try the next one.
    }
  }
  if (!hello) NET_THROW("No suitable device for the ClientHelloPacket.");
  ConnectionMgr& connections = context_.GetConnectionMgr();
  const std::string source = addresses_.first.GetAddressText();
  // A copy of a hello sent before (its key is never used twice) is refused unanswered,
  // before it costs a key pair or a token.
  const HelloReplayMemory::Digest key = HelloReplayMemory::DigestOf(hello->buffer.Readable());
  if (connections.GetHelloMemory().SeenBefore(key, context_.Now())) {
    NET_THROW("Refused a ClientHelloPacket from %s: a copy of one seen before.", source.c_str());
  }
  openedAHello_ = true;
  if (hello->hostId.empty()) NET_THROW("Received a ClientHelloPacket without a hostId.");
  // A host that reaches itself would otherwise list itself as a peer.
  if (hello->hostId == context_.GetGlobalInfo().GetHostId()) {
    NET_THROW("Refused a ClientHelloPacket naming this host's own id: %s.", hello->hostId.c_str());
  }
  // The last argument tells the budget whether the address belongs to a known member, so known
  // hosts and strangers can be counted apart.
  switch (connections.GetHandshakeBudget().Take(source, context_.Now(), connections.GetMemberAddresses().Holds(source))) {
    case HandshakeBudget::Verdict::kTaken:
      break;
    case HandshakeBudget::Verdict::kSourceSpent:
      NET_THROW("Refused a ClientHelloPacket from %s: too many handshakes from it.", source.c_str());
    case HandshakeBudget::Verdict::kStrangersSpent:
      NET_THROW("Refused a ClientHelloPacket from %s: too many handshakes from unknown addresses.", source.c_str());
  }
  // Only a hello the budget let through is remembered (and costs a write), and only one
  // that is answered has its key written out.
  if (!connections.GetHelloMemory().Note(key, context_.Now())) {
    NET_THROW("Refused a ClientHelloPacket from %s: a copy of one seen before.", source.c_str());
  }
  ORSOLO_LOG(kDebug, "Received ClientHelloPacket; hostId: %s, %s, publicKey: %s\n", hello->hostId.c_str(),
             GetConnectionString().c_str(), net::HexText(hello->buffer.Readable()).c_str());
  {
    std::lock_guard lock(hostIdMutex_);
    hostId_ = hello->hostId;
  }
  net::KeySetRef session = NewSessionKeySet();
  // The keys are computed on a local set and published under the lock when complete, so no sender
  // meets a half-built one.
  session->ComputeKeys(hello->buffer.Readable());
  {
    std::lock_guard lock(sendMutex_);
    keySet_ = session;
  }
  state_ = ServerHelloSent;
  ORSOLO_LOG(kDebug, "Sending ServerHelloPacket, %s\n", GetConnectionString().c_str());
  ServerHelloPacket answer(context_.GetGlobalInfo().GetHostId(), net::Buffer::FromBytes(session->GetPublicKey()));
  // Sent under the device's keys, not the session's: the client cannot derive the session keys
  // until it has read the public key in this packet.
  Send(answer, *matched->GetKeySet());
}

// Finishes the handshake on the connecting side. keySet_ still holds the keys the hello was sent
// with when the answer is decoded, and turns into the session's set only after the host id and the
// replay check have passed.
void Tunnel::HandleServerHello(const PacketHeader& header, const net::Buffer& payload) {
  auto hello = Decode<ServerHelloPacket>(header, payload, *keySet_);
  ORSOLO_LOG(kDebug, "Received ServerHelloPacket; hostId: %s, %s, publicKey: %s\n", hello->hostId.c_str(),
             GetConnectionString().c_str(), net::HexText(hello->buffer.Readable()).c_str());
  CheckHostId(hello->hostId);
  // A copy of a ServerHello the host saw before (its sender's key is never used twice) is
  // somebody answering with what it captured: nothing is promoted on it.
  HelloReplayMemory& memory = context_.GetConnectionMgr().GetHelloMemory();
  const HelloReplayMemory::Digest key = HelloReplayMemory::DigestOf(hello->buffer.Readable());
  // Note runs only for a key not seen before, and refuses one that was recorded between the two
  // calls.
  if (memory.SeenBefore(key, context_.Now()) || !memory.Note(key, context_.Now())) {
    NET_THROW("Refused a ServerHelloPacket from %s: a copy of one seen before.",
              addresses_.first.GetAddressText().c_str());
  }
  {
    std::lock_guard lock(sendMutex_);
    // From here on keySet_ works with the session keys, so a ServerHello must be decoded before
    // this line. The lock keeps a send from running during the change.
    keySet_->ComputeKeys(hello->buffer.Readable());
  }
  EnterConnected();
  ORSOLO_LOG(kDebug, "Sending PromoteConnectionPacket, hostId: %s\n", GetHostId().c_str());
  // The first frame under the session keys; the accepting side waits for it before it promotes the
  // tunnel.
  Send(PromoteConnectionPacket(context_.GetGlobalInfo().GetHostId()), *keySet_);
  // A ServerHello older than the memory may still be somebody's copy: the tunnel is the
  // peer's only once a frame from the peer opens under its keys (PromoteOnProof).
  context_.GetConnectionMgr().OpenPendingConnection(shared_from_this());
}

// Called after a data or heartbeat packet was decoded, so the peer has shown that it holds the
// session keys. The accepting side returns at once, as it is promoted in HandlePromoteConnection,
// and the exchange makes later packets do nothing.
void Tunnel::PromoteOnProof() {
  if (!initiator_ || promoted_.exchange(true)) return;
  context_.GetConnectionMgr().PromotePendingConnection(shared_from_this(), true);
}

void Tunnel::HandlePromoteConnection(const PacketHeader& header, const net::Buffer& payload) {
  // keySet_ is the session's set by now. A frame that opens under it shows that the client derived
  // the same keys, so this side can promote without waiting for data.
  auto promote = Decode<PromoteConnectionPacket>(header, payload, *keySet_);
  ORSOLO_LOG(kDebug, "Received PromoteConnectionPacket; hostId: %s\n", promote->hostId.c_str());
  CheckHostId(promote->hostId);
  EnterConnected();
  context_.GetConnectionMgr().PromotePendingConnection(shared_from_this(), false);
}

// The expected id is the one given to CreateClient on the connecting side, and the one named in
// the ClientHello on the accepting side. A peer may not change its name during the handshake.
void Tunnel::CheckHostId(const std::string& hostId) const {
  std::string expected = GetHostId();
  if (hostId != expected) NET_THROW("hostId missmatch; expecting: %s, got %s.", expected.c_str(), hostId.c_str());
}

// Called from a handler while the parser is between two frames, so the larger bound already
// applies to the next frame, even one in the same buffer.
void Tunnel::EnterConnected() {
  state_ = Connected;
  // Past the handshake the peer is known: whole payloads up to the layer's bound.
  parser_.SetMaxPayloadSize(PacketHeader::kMaxPayloadSize);
}

void Tunnel::HandleGlobalData(const PacketHeader& header, const net::Buffer& payload) {
  auto packet = Decode<GlobalDataPacket>(header, payload, *keySet_);
  // Comes before the name check: that the packet opened is the proof, whatever name it carries.
  PromoteOnProof();
  ORSOLO_LOG(kDebug, "Received GlobalDataPacket, hostId: %s\n", packet->hostId.c_str());
  std::string hostId = GetHostId();
  // A wrong name costs only this packet. It does not raise as CheckHostId does, so the tunnel
  // stays open.
  if (packet->hostId != hostId) {
    ORSOLO_LOG(kError, "Dropped a GlobalDataPacket naming host %s on the tunnel of %s.\n", packet->hostId.c_str(),
               hostId.c_str());
    return;
  }
  context_.GetGlobalInfo().GetEventHandler()->HandlePacket(hostId, packet->buffer);
}

void Tunnel::HandleDeviceData(const PacketHeader& header, const net::Buffer& payload) {
  auto packet = Decode<DeviceDataPacket>(header, payload, *keySet_);
  PromoteOnProof();
  const DeviceTriple& triple = packet->device;
  ORSOLO_LOG(kDebug, "Received DeviceDataPacket: (%u, %u, %u).\n", triple.id, triple.serialNumber, triple.channel);
  auto device = context_.GetDeviceMgr().GetDevice(triple.id, triple.serialNumber);
  // An unknown device is no error of the connection: the packet is dropped and the tunnel goes on
  // serving the others.
  if (!device) {
    ORSOLO_LOG(kDebug, "Received a DeviceDataPacket for an unknown device: (%u, %u, %u).", triple.id,
               triple.serialNumber, triple.channel);
    return;
  }
  // The device gets a reference to this tunnel along with the bytes, so it can tell which
  // connection they came by.
  device->HandleTCPPacket(shared_from_this(), std::move(packet->buffer));
}

void Tunnel::HandleHeartbeat(const PacketHeader& header, const net::Buffer& payload) {
  auto packet = Decode<HeartbeatPacket>(header, payload, *keySet_);
  PromoteOnProof();
  std::string hostId = GetHostId();
  ORSOLO_LOG(kDebug, "Received HeartbeatPacket, hostId: %s (%lld, %lld)\n", hostId.c_str(),
             static_cast<long long>(packet->lastReceiveTime), static_cast<long long>(packet->sendTime));
  // Both times are passed on as the peer wrote them, so they are in the peer's clock and not this
  // host's.
  context_.GetGlobalInfo().GetEventHandler()->HandleHeartbeat(hostId, packet->lastReceiveTime, packet->sendTime);
}

// For the handshake packets: the caller names the keys and no state is checked, as these go out
// before the tunnel is Connected.
void Tunnel::Send(const Packet& packet, const net::KeySet& keySet) {
  std::lock_guard lock(sendMutex_);
  SendLocked(packet, keySet);
}

// For everything after the handshake. keySet_ is read under the lock, so it cannot be exchanged
// between building the frame and writing it.
void Tunnel::SendConnected(const Packet& packet) {
  std::lock_guard lock(sendMutex_);
  uint32_t state = state_;
  if (state != Connected) NET_THROW(kInvalidStateColon, state, static_cast<uint32_t>(Connected));
  SendLocked(packet, *keySet_);
}

// The caller holds sendMutex_, which is not taken again here. The lock spans both steps, so frames
// of several threads reach the stream one after another. A write that throws leaves lastSendTime_
// as it was.
void Tunnel::SendLocked(const Packet& packet, const net::KeySet& keySet) {
  net::Buffer frame = packet.Serialize(keySet);
  stream_.Write(frame.Readable());
  lastSendTime_ = context_.Now();
}

// Raises unless the tunnel is Connected; nothing is kept for later. The size is logged first
// because the buffer is moved into the packet below.
void Tunnel::SendGlobalPacket(net::Buffer buffer) {
  ORSOLO_LOG(kDebug, "Sending GlobalPacket; size: %u, %s.\n", static_cast<unsigned>(buffer.GetDataAvailableForReading()),
             GetConnectionString().c_str());
  SendConnected(GlobalDataPacket(context_.GetGlobalInfo().GetHostId(), std::move(buffer)));
}

void Tunnel::SendDevicePacket(const Device& device, net::Buffer buffer) {
  ORSOLO_LOG(kDebug, "Sending DevicePacket; size: %u, %s.\n", static_cast<unsigned>(buffer.GetDataAvailableForReading()),
             GetConnectionString().c_str());
  // The triple tells the peer which device the bytes are for; HandleDeviceData looks it up by id
  // and serial number.
  SendConnected(DeviceDataPacket(device.GetTriple(), std::move(buffer)));
}

void Tunnel::SendHeartbeat() {
  // Carries when this side last received a frame and the current time, both from this host's
  // clock.
  HeartbeatPacket heartbeat(lastReceiveTime_, context_.Now());
  ORSOLO_LOG(kDebug, "Sending HeartbeatPacket, hostId: %s (%lld, %lld)\n", GetHostId().c_str(),
             static_cast<long long>(heartbeat.lastReceiveTime), static_cast<long long>(heartbeat.sendTime));
  SendConnected(heartbeat);
}

}  // namespace corvane::orsolo
