#pragma once
// Datagrams over UDP sockets: a receiving socket allows address reuse and is told each
// datagram's destination (IP_PKTINFO); it is read on the run loop's thread, at most
// kDatagramsPerTurn datagrams a turn of the loop, so that datagrams coming faster than
// they are read leave the loop's other work its turns. A sending socket lives for one
// datagram: address reuse, broadcast allowed, a 32 KiB send buffer.

#include "Platform/net/Datagrams.h"
#include "Platform/runloop/RunLoop.h"

namespace net {

class UdpDatagrams final : public Datagrams {
 public:
  static constexpr size_t kDatagramsPerTurn = 64;

  explicit UdpDatagrams(runloop::RunLoop& loop) : loop_(loop) {}

  std::unique_ptr<Endpoint> Listen(uint16_t port, Receiver receiver) override;
  void Send(const SocketAddress& local, const SocketAddress& destination, std::span<const uint8_t> bytes) override;

 private:
  runloop::RunLoop& loop_;
};

}  // namespace net
