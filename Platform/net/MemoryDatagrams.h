#pragma once
// Datagrams between hosts in one process: every member of a bus has one address
// (127.0.0.N); a datagram to a member's address reaches that member's endpoints on the
// port, one to the bus's broadcast address reaches every member's, the sender's too. The
// receiver runs on the sending thread, outside the bus's lock.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/net/Datagrams.h"

namespace net {

class MemoryDatagramBus {
 public:
  explicit MemoryDatagramBus(SocketAddress broadcastAddress = SocketAddress::FromText("127.255.255.255", 0))
      : broadcastAddress_(broadcastAddress) {}

  const SocketAddress& GetBroadcastAddress() const { return broadcastAddress_; }

  void Deliver(const SocketAddress& from, const SocketAddress& destination, std::span<const uint8_t> bytes);
  // What the bus carried, each with its sender and destination (a capture on the wire).
  std::vector<Datagram> Captured() const;

  struct Endpoint;

 private:
  friend class MemoryDatagrams;
  void Add(const std::shared_ptr<Endpoint>& endpoint);
  void Remove(const Endpoint* endpoint);
  uint16_t NextPort();

  // A member as the bus knows it: found by its address and its local address without
  // taking a share of it, since a share taken under the lock may be the last one when its
  // owner lets go meanwhile, and the member's end takes it off the bus under that lock.
  struct Member {
    const Endpoint* endpoint;
    SocketAddress local;
    std::weak_ptr<Endpoint> weak;
  };

  const SocketAddress broadcastAddress_;
  mutable std::mutex mutex_;
  std::vector<Member> endpoints_;
  std::vector<Datagram> captured_;
  uint16_t nextPort_ = 40000;
};

class MemoryDatagrams final : public Datagrams {
 public:
  MemoryDatagrams(std::shared_ptr<MemoryDatagramBus> bus, SocketAddress address)
      : bus_(std::move(bus)), address_(address) {}

  // Raises EADDRINUSE for a port this member listens on already.
  std::unique_ptr<Endpoint> Listen(uint16_t port, Receiver receiver) override;
  // Raises EADDRNOTAVAIL for a local address that is not the member's.
  void Send(const SocketAddress& local, const SocketAddress& destination, std::span<const uint8_t> bytes) override;

 private:
  std::shared_ptr<MemoryDatagramBus> bus_;
  SocketAddress address_;
};

}  // namespace net
