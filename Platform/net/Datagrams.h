#pragma once
// IPv4 datagrams as the peer layer's discovery uses them: a receiving endpoint bound to
// any local address at a port, told each datagram with its sender and the address it was
// sent to (a broadcast address, for a broadcast), and single datagrams sent from a given
// local address, broadcasts allowed.
//
// Back ends: UdpDatagrams (UDP sockets on a run loop) and, for hosts side by side in one
// test process, MemoryDatagrams on a MemoryDatagramBus.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "Platform/net/Buffer.h"
#include "Platform/net/SocketAddress.h"

namespace net {

struct Datagram {
  Buffer bytes;
  SocketAddress from;
  // The destination: one of the receiver's addresses, or the broadcast address it went to.
  SocketAddress to;
};

class Datagrams {
 public:
  static constexpr size_t kReadSize = 16384;
  static constexpr int kSendBufferSize = 32768;

  using Receiver = std::function<void(Datagram datagram)>;
  // Receiving while it lives; the receiver is never called once it is gone.
  class Endpoint {
   public:
    virtual ~Endpoint() = default;
    virtual SocketAddress GetLocalAddress() const = 0;
  };

  virtual ~Datagrams() = default;
  // Binds to any address at `port` (0: one the system picks); raises the kit's exception
  // when it cannot.
  virtual std::unique_ptr<Endpoint> Listen(uint16_t port, Receiver receiver) = 0;
  // One datagram from `local` (its port 0: any) to `destination`; raises on failure.
  virtual void Send(const SocketAddress& local, const SocketAddress& destination, std::span<const uint8_t> bytes) = 0;
};

}  // namespace net
