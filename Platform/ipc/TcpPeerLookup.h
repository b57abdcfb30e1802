#pragma once
// Which user owns the other end of a TCP connection on this machine: the program that
// connected to one of our loopback servers. Our socket's four values name the peer's
// socket with local and remote swapped; the kernel keeps the owner of every socket.
//
// Implementations: KernelTcpPeerLookup (the kernel's socket table) and FakeTcpPeerLookup.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ipc {

// An IPv4 TCP connection as one of its two sockets sees it.
struct TcpConnection {
  std::array<std::uint8_t, 4> localAddress{};
  std::uint16_t localPort = 0;
  std::array<std::uint8_t, 4> remoteAddress{};
  std::uint16_t remotePort = 0;

  // The same connection as the socket at the other end sees it.
  TcpConnection Reversed() const { return {remoteAddress, remotePort, localAddress, localPort}; }
  // "a.b.c.d:port -> a.b.c.d:port", for log lines.
  std::string ToString() const;
  bool operator==(const TcpConnection&) const = default;
};

class TcpPeerLookup {
 public:
  virtual ~TcpPeerLookup() = default;
  // The user owning the socket at the other end of `ours` (our socket's view of the
  // connection); nullopt when the kernel knows no such socket or cannot be asked.
  virtual std::optional<uid_t> PeerUid(const TcpConnection& ours) = 0;
};

}  // namespace ipc
