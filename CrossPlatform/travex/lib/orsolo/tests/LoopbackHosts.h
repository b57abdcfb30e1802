#pragma once
// Hosts of the peer layer side by side on loopback addresses (127.0.0.N), each with its
// own host context, fake wall clock, listening socket and a recorder of what its
// connection manager, global information and devices report.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "CrossPlatform/travex/lib/orsolo/tests/PeerFixture.h"
#include "Platform/net/MemoryDatagrams.h"
#include "Platform/net/TcpListener.h"
#include "testing/Patience.h"

namespace corvane::orsolo::testing {



// Everything the host's layer told the application, in order, and a way to wait for it.
class Recorder final : public ConnectionMgr::EventHandler, public GlobalInfo::EventHandler, public Device::EventHandler {
 public:
  void HandleConnectionError(const Tunnel::Ref&, const net::Exception& exception) override {
    Note("error " + exception.GetMessage());
  }
  void HandleConnectionEstablished(const Tunnel::Ref& tunnel, bool initiated) override {
    Note(std::string("established ") + tunnel->GetHostId() + (initiated ? " initiated" : " accepted"));
  }
  void HandleConnectionTerminated(const std::string& hostId, const net::SocketAddress&) override {
    Note("terminated " + hostId);
  }
  void HandlePacket(const std::string& hostId, const net::Buffer& buffer) override {
    auto bytes = buffer.Readable();
    Note("global " + hostId + " " + std::string(bytes.begin(), bytes.end()));
  }
  void HandleHeartbeat(const std::string& hostId, int64_t lastReceiveTime, int64_t sendTime) override {
    Note("heartbeat " + hostId + " " + std::to_string(lastReceiveTime) + " " + std::to_string(sendTime));
  }
  void HandleDeviceError(Device&, uint32_t channel, const net::Exception& exception) override {
    Note("device error " + std::to_string(channel) + " " + exception.GetMessage());
  }
  void HandleDeviceDisabled(Device&) override { Note("disabled"); }
  void HandleDeviceBeginDiscovery(Device&, bool force, const std::string&) override {
    Note(std::string("begin discovery") + (force ? " forced" : ""));
  }
  void HandleDeviceEndDiscovery(Device&, bool force, const std::string&) override {
    Note(std::string("end discovery") + (force ? " forced" : ""));
  }
  void HandleDevicePeerDiscovered(Device&, uint32_t channel, const std::string& hostId) override {
    Note("peer discovered " + std::to_string(channel) + " " + hostId);
  }
  void HandleDiscoveryMgrPortChange(uint16_t port) override { Note("listening port " + std::to_string(port)); }
  void HandleNodeStoreDiscoveryPortChange(uint16_t port) override { Note("node store port " + std::to_string(port)); }
  void HandleDevicePeerConnected(Device&, uint32_t channel, const std::string& hostId) override {
    Note("peer connected " + std::to_string(channel) + " " + hostId);
  }
  void HandleDevicePeerDisconnected(Device&, uint32_t channel, const std::string& hostId) override {
    Note("peer disconnected " + std::to_string(channel) + " " + hostId);
  }
  void HandleDeviceData(Device&, uint32_t channel, const uint8_t* data, uint32_t length) override {
    Note("device data " + std::to_string(channel) + " " + std::string(data, data + length));
  }

  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool Has(const std::string& event) const {
    std::lock_guard lock(mutex_);
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  size_t Count(const std::string& event) const {
    std::lock_guard lock(mutex_);
    return std::count(events_.begin(), events_.end(), event);
  }
  bool HasPrefix(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    return std::any_of(events_.begin(), events_.end(), [&](const auto& e) { return e.rfind(prefix, 0) == 0; });
  }
  // Waits until `done` holds, checking at every event the layer reports and every few
  // milliseconds (for state that changes without an event); false after a deadline far
  // beyond any handshake, so that a hang fails the test instead of stalling it.
  bool WaitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    std::unique_lock lock(mutex_);
    for (;;) {
      lock.unlock();
      if (done()) return true;
      lock.lock();
      if (std::chrono::steady_clock::now() > deadline) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
  }
  bool WaitForEvent(const std::string& event) {
    return WaitFor([&] { return Has(event); });
  }
 private:
  void Note(std::string event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

class FakeWallClock {
 public:
  int64_t Now() const { return now_; }
  void Advance(int64_t seconds) { now_ += seconds; }

 private:
  std::atomic<int64_t> now_{1'800'000'000};
};

// With a bus, the host's adapter has the bus's broadcast address and its datagrams travel
// on the bus; without, it has none and they would go over UDP.
struct LoopbackHost {
  LoopbackHost(std::string hostId, std::string address, std::shared_ptr<net::MemoryDatagramBus> bus = {})
      : hostId(std::move(hostId)),
        address(std::move(address)),
        clock(std::make_shared<FakeWallClock>()),
        adapters(std::make_shared<net::FakeAdapters>(std::vector<net::AdapterAddresses>{
            {"lo",
             {net::SocketAddress::FromText(this->address, 0)},
             bus ? std::vector<net::SocketAddress>{bus->GetBroadcastAddress()} : std::vector<net::SocketAddress>{}}})),
        context(std::make_unique<HostContext>(
            [clock = clock] { return clock->Now(); }, adapters,
            bus ? HostContext::DatagramsMaker([bus, local = net::SocketAddress::FromText(this->address, 0)](
                      runloop::RunLoop&) -> std::shared_ptr<net::Datagrams> {
                    return std::make_shared<net::MemoryDatagrams>(bus, local);
                  })
                : HostContext::DatagramsMaker(UdpDatagramsOn))),
        recorder(std::make_shared<Recorder>()) {
    context->GetGlobalInfo().SetHostId(this->hostId);
    context->GetGlobalInfo().SetEventHandler(recorder);
    context->GetConnectionMgr().RegisterEventHandler(recorder);
  }
  ~LoopbackHost() {
    listener.reset();
    context.reset();
  }

  // Listens on the host's address; accepted connections become server tunnels.
  void Listen() {
    listener = std::make_unique<net::TcpListener>(context->GetIoLoop(), net::SocketAddress::FromText(address, 0),
                                                  [this](int fd) {
                                                    try {
                                                      Tunnel::Accept(*context, fd);
                                                    } catch (const std::exception&) {
                                                    }
                                                  });
  }
  net::SocketAddress ListenAddress() const { return listener->GetLocalAddress(); }

  // The shared device, paired on `channel`, knowing `peerHostId` on `peerChannel`.
  std::shared_ptr<Device> AddDevice(uint32_t channel, const std::string& peerHostId = "", uint32_t peerChannel = 0,
                                    const std::string& password = kPassword) {
    auto device = context->GetDeviceMgr().AddDevice(kModelId, kUnitId, channel, kRandom, password);
    device->RegisterEventHandler(recorder);
    if (!peerHostId.empty()) device->SetPeerHostId(peerChannel, peerHostId);
    return device;
  }

  void ConnectTo(LoopbackHost& peer, const std::shared_ptr<Device>& device) {
    context->GetConnectionMgr().InitiateConnection(
        peer.hostId, {peer.ListenAddress(), net::SocketAddress::FromText(address, 0)}, device->CreateKeySet());
  }

  ConnectionMgr& Connections() { return context->GetConnectionMgr(); }

  std::string hostId;
  std::string address;
  std::shared_ptr<FakeWallClock> clock;
  // The host's one adapter, holding its address.
  std::shared_ptr<net::FakeAdapters> adapters;
  std::unique_ptr<HostContext> context;
  std::shared_ptr<Recorder> recorder;
  std::unique_ptr<net::TcpListener> listener;
};

// The shared device on both hosts, `host` paired on `channel` and `peer` on
// `peerChannel`, each knowing the other, and their tunnel with the device connected on
// both sides; host opens it.
inline std::pair<std::shared_ptr<Device>, std::shared_ptr<Device>> PairDevices(LoopbackHost& host, uint32_t channel,
                                                                               LoopbackHost& peer,
                                                                               uint32_t peerChannel) {
  auto own = host.AddDevice(channel, peer.hostId, peerChannel);
  auto other = peer.AddDevice(peerChannel, host.hostId, channel);
  host.ConnectTo(peer, own);
  EXPECT_TRUE(host.recorder->WaitForEvent("peer connected " + std::to_string(peerChannel) + " " + peer.hostId));
  EXPECT_TRUE(peer.recorder->WaitForEvent("peer connected " + std::to_string(channel) + " " + host.hostId));
  return {own, other};
}

}  // namespace corvane::orsolo::testing
