/*
 * Carries datagrams between endpoints in one process. Listen registers an endpoint on the bus and
 * returns a handle that shares ownership of it; Send works out the sender's address and calls
 * Deliver, which records the datagram, picks the matching endpoints under the bus's lock and runs
 * their receivers after releasing it. The bus's mutex guards the member list, the capture and the
 * port counter, while each endpoint's own mutex guards its receiver. When the last share of an
 * endpoint goes, its destructor takes it off the bus.
 */
#include "Platform/net/MemoryDatagrams.h"

#include <cerrno>

#include "Platform/net/Exception.h"

namespace net {

struct MemoryDatagramBus::Endpoint final : public Datagrams::Endpoint {
  Endpoint(std::weak_ptr<MemoryDatagramBus> bus, SocketAddress local, Datagrams::Receiver receiver)
      : bus(std::move(bus)), local(local), receiver(std::move(receiver)) {}
  // Remove locks the bus's mutex, so the last share must not be dropped while that mutex is held.
  // If the bus is already gone, there is nothing to leave.
  ~Endpoint() override {
    if (auto owner = bus.lock()) owner->Remove(this);
    std::lock_guard lock(mutex);
    receiver = nullptr;
  }
  SocketAddress GetLocalAddress() const override { return local; }

  void Receive(Datagram datagram) {
    std::lock_guard lock(mutex);
    if (receiver) receiver(std::move(datagram));
  }

  std::weak_ptr<MemoryDatagramBus> bus;
  const SocketAddress local;
  std::mutex mutex;
  Datagrams::Receiver receiver;
};

namespace {

// The endpoint handed out: the bus holds the state weakly, so the caller's object owns it.
class EndpointHandle final : public Datagrams::Endpoint {
 public:
  explicit EndpointHandle(std::shared_ptr<MemoryDatagramBus::Endpoint> endpoint) : endpoint_(std::move(endpoint)) {}
  SocketAddress GetLocalAddress() const override { return endpoint_->GetLocalAddress(); }

 private:
  std::shared_ptr<MemoryDatagramBus::Endpoint> endpoint_;
};

}  // namespace

void MemoryDatagramBus::Add(const std::shared_ptr<Endpoint>& endpoint) {
  std::lock_guard lock(mutex_);
  // Members whose endpoint has gone are cleared first, so their port can be taken again.
  std::erase_if(endpoints_, [](const Member& member) { return member.weak.expired(); });
  for (const Member& member : endpoints_) {
    if (member.local == endpoint->local && !member.weak.expired()) {
      throw Exception::FromErrno(NET_HERE, EADDRINUSE, "bind " + endpoint->local.ToString());
    }
  }
  endpoints_.push_back({endpoint.get(), endpoint->local, endpoint});
}

void MemoryDatagramBus::Remove(const Endpoint* endpoint) {
  std::lock_guard lock(mutex_);
  std::erase_if(endpoints_,
                [&](const Member& member) { return member.endpoint == endpoint || member.weak.expired(); });
}

uint16_t MemoryDatagramBus::NextPort() {
  std::lock_guard lock(mutex_);
  return nextPort_++;
}

void MemoryDatagramBus::Deliver(const SocketAddress& from, const SocketAddress& destination,
                                std::span<const uint8_t> bytes) {
  bool broadcast = destination.SameAddress(broadcastAddress_);
  // Shares of the receivers only, let go after the lock.
  std::vector<std::shared_ptr<Endpoint>> receivers;
  {
    std::lock_guard lock(mutex_);
    captured_.push_back({Buffer::FromBytes(bytes), from, destination});
    for (const Member& member : endpoints_) {
      if (member.local.GetPort() != destination.GetPort()) continue;
      if (!broadcast && !member.local.SameAddress(destination)) continue;
      if (auto endpoint = member.weak.lock()) receivers.push_back(std::move(endpoint));
    }
  }
  // Each receiver gets its own buffer, since Receive moves the datagram on.
  for (const auto& endpoint : receivers) endpoint->Receive({Buffer::FromBytes(bytes), from, destination});
}

std::vector<Datagram> MemoryDatagramBus::Captured() const {
  std::lock_guard lock(mutex_);
  std::vector<Datagram> copy;
  for (const auto& datagram : captured_) {
    copy.push_back({Buffer::FromBytes(datagram.bytes.Readable()), datagram.from, datagram.to});
  }
  return copy;
}

std::unique_ptr<Datagrams::Endpoint> MemoryDatagrams::Listen(uint16_t port, Receiver receiver) {
  if (port == 0) port = bus_->NextPort();
  auto endpoint = std::make_shared<MemoryDatagramBus::Endpoint>(bus_, address_.WithPort(port), std::move(receiver));
  bus_->Add(endpoint);
  return std::make_unique<EndpointHandle>(std::move(endpoint));
}

void MemoryDatagrams::Send(const SocketAddress& local, const SocketAddress& destination,
                           std::span<const uint8_t> bytes) {
  if (!local.SameAddress(address_) && !local.SameAddress(SocketAddress())) {
    throw Exception::FromErrno(NET_HERE, EADDRNOTAVAIL, "bind " + local.ToString());
  }
  // For port 0 a port is drawn from the counter Listen also uses: the first draw on a new bus is
  // 40000, the next 40001.
  SocketAddress from = address_.WithPort(local.GetPort() ? local.GetPort() : bus_->NextPort());
  bus_->Deliver(from, destination, bytes);
}

}  // namespace net
