#pragma once
// One TCP connection to one peer host, carrying every packet the two hosts exchange.
//
// Handshake (hellos under a device's static keys, everything after under session keys
// from an 8192-bit Diffie-Hellman exchange):
//
//   state               side    event                                   next
//   0 Disconnected      client  connect completed, ClientHello sent     2
//   1 Accepted          server  valid ClientHello, ServerHello sent     3
//   2 ClientHelloSent   client  valid ServerHello, PromoteConnection    4
//   3 ServerHelloSent   server  valid PromoteConnection                 4
//   4 Connected         both    data and heartbeats
//   any                 both    stream disconnect                       0
//
// The accepting side promotes its tunnel on the PromoteConnection, the first frame under
// the session keys. The connecting side has only the ServerHello, under the device's
// static keys, which a copy of an old one also passes: its tunnel stays pending (the
// devices may introduce themselves on it) until the first frame from the peer opens under
// the session keys, and is promoted then.
//
// A ClientHello whose key the host saw before (a copy; a peer's key is new at every
// connection) is refused on the accepting side without an answer, and a ServerHello whose
// key it saw before on the connecting side, before anything is promoted.
//
// Each tunnel has keys of its own from its handshake, so a frame of another tunnel (an
// earlier one to the same host among them) fails to open and ends the tunnel. Before
// state 4 a payload is at most kHandshakeMaxPayload bytes.
//
// Threads: the I/O thread delivers socket events and queues what it reads; the tunnel's
// own worker parses and handles packets, in stream order. Sends come from any thread and
// are serialised, so frames leave whole and in the order they were sent.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packet.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "Platform/net/JobQueue.h"
#include "Platform/net/KeySet.h"
#include "Platform/net/TcpStream.h"

namespace corvane::orsolo {

class Device;
class HostContext;

class Tunnel final : public net::TcpStream::EventSink,
                     public Parser::PacketHandler,
                     public std::enable_shared_from_this<Tunnel> {
 public:
  using Ref = std::shared_ptr<Tunnel>;
  // first: the peer's address; second: the local address.
  using Addresses = std::pair<net::SocketAddress, net::SocketAddress>;

  enum State : uint32_t { Disconnected = 0, Accepted = 1, ClientHelloSent = 2, ServerHelloSent = 3, Connected = 4 };
  static const char* StateToString(uint32_t state);

  static constexpr uint32_t kHandshakeMaxPayload = 65536;

  // Client side: the peer's host id, the addresses and a key set no other tunnel uses
  // (the device's static keys; the handshake turns it into the session keys). Connect
  // then binds and connects.
  static Ref CreateClient(HostContext& context, std::string hostId, Addresses addresses, net::KeySetRef keySet);
  // Server side: wraps an accepted socket and hands it to the connection manager; null
  // (the socket closed) when the manager takes no more pending connections.
  static Ref Accept(HostContext& context, int fd);
  ~Tunnel() override;

  // Binds to the local address with any port and starts the connect.
  void Connect();

  // Raise "Invalid tunnel state: (%u, %u)." outside state 4.
  void SendGlobalPacket(net::Buffer buffer);
  void SendDevicePacket(const Device& device, net::Buffer buffer);
  void SendHeartbeat();
  // Shuts both directions of the socket down; the disconnect path follows.
  void Shutdown();
  // The disconnect path, at once: out of the connection manager, no further events.
  void Close();
  // Ends the worker: no packet is handled any more (the host's teardown).
  void StopJobs() {
    jobQueue_.Stop();
    hold_.Release();
  }

  std::string GetConnectionString() const;
  std::string GetHostId() const;
  const Addresses& GetAddresses() const { return addresses_; }
  // The socket's local address as it stands now.
  net::SocketAddress GetCurrentLocalAddress() const { return stream_.GetLocalAddress(); }
  bool IsInitiator() const { return initiator_; }
  uint32_t GetState() const { return state_; }
  // Accepted side: whether the peer's whole ClientHello opened with a device's keys (bytes
  // that only look like the start of one, which anybody can send, do not count).
  bool HasOpenedAHello() const { return openedAHello_; }
  int64_t GetCreationTime() const { return creationTime_; }
  int64_t GetLastSendTime() const { return lastSendTime_; }
  int64_t GetLastReceiveTime() const { return lastReceiveTime_; }

  // Socket events.
  void HandleTCPSocketConnected() override;
  void HandleStreamRead(net::Buffer buffer) override;
  void HandleStreamError(const net::Exception& exception) override;
  // Closes once the reads queued before the end are handled.
  void HandleStreamDisconnect() override;
  // Every complete packet, from the parser on the tunnel's worker.
  void HandlePacket(const PacketHeader& header, net::Buffer payload) override;

 private:
  Tunnel(HostContext& context, std::string hostId, Addresses addresses, net::KeySetRef keySet);
  Tunnel(HostContext& context, int fd);

  void Parse(net::Buffer& buffer);
  void RequireState(uint32_t required, const char* format) const;
  template <typename PacketType>
  std::unique_ptr<PacketType> Decode(const PacketHeader& header, const net::Buffer& payload, const net::KeySet& keySet);
  void HandleClientHello(const PacketHeader& header, const net::Buffer& payload);
  void HandleServerHello(const PacketHeader& header, const net::Buffer& payload);
  void HandlePromoteConnection(const PacketHeader& header, const net::Buffer& payload);
  void HandleGlobalData(const PacketHeader& header, const net::Buffer& payload);
  void HandleDeviceData(const PacketHeader& header, const net::Buffer& payload);
  void HandleHeartbeat(const PacketHeader& header, const net::Buffer& payload);
  void EnterConnected();
  // Connecting side: a frame from the peer opened under the session keys, so the tunnel is
  // the peer's; promoted at the first.
  void PromoteOnProof();
  // Frames the packet and writes it.
  void Send(const Packet& packet, const net::KeySet& keySet);
  void SendConnected(const Packet& packet);
  // sendMutex_ held.
  void SendLocked(const Packet& packet, const net::KeySet& keySet);
  void CheckHostId(const std::string& hostId) const;
  // A line about this tunnel; limited per address while it is an accepted one not promoted
  // (anybody can open those).
  bool IsStrangers() const { return !initiator_ && state_ != Connected; }

  HostContext& context_;
  // Let go last, as the tunnel goes, unless its jobs were stopped before.
  HostContext::TunnelHold hold_;
  const bool initiator_;
  const int64_t creationTime_;
  mutable std::mutex hostIdMutex_;
  std::string hostId_;
  const Addresses addresses_;
  net::KeySetRef keySet_;
  std::mutex sendMutex_;
  Parser parser_;
  std::atomic<uint32_t> state_;
  std::atomic<int64_t> lastSendTime_;
  std::atomic<int64_t> lastReceiveTime_;
  std::atomic<bool> disconnected_{false};
  std::atomic<bool> openedAHello_{false};
  std::atomic<bool> promoted_{false};
  net::TcpStream stream_;
  net::JobQueue jobQueue_;
};

}  // namespace corvane::orsolo
