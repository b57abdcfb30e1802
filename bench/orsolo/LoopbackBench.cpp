// Two host contexts on loopback addresses that share a device and an in-memory datagram
// bus: from a discovery try of the host on channel 0 until both ends report the tunnel
// established, and 1 MiB global packets through an established tunnel.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "Platform/net/DHSharedSecret.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "Platform/net/KeySet.h"
#include "Platform/net/MemoryDatagrams.h"

namespace {

using namespace corvane::orsolo;

// Counts tunnels established and global packets received.
class Established final : public ConnectionMgr::EventHandler, public GlobalInfo::EventHandler {
 public:
  void HandleConnectionEstablished(const Tunnel::Ref&, bool) override { Count(done_); }
  void HandlePacket(const std::string&, const net::Buffer&) override { Count(packets_); }
  void Wait() { WaitFor(done_, 1); }
  void WaitForPackets(size_t count) { WaitFor(packets_, count); }

 private:
  void Count(size_t& counter) {
    std::lock_guard lock(mutex_);
    ++counter;
    changed_.notify_all();
  }
  void WaitFor(const size_t& counter, size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return counter >= count; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t done_ = 0;
  size_t packets_ = 0;
};

struct Host {
  Host(const std::shared_ptr<net::MemoryDatagramBus>& bus, const char* hostId, const char* address, uint32_t channel) {
    auto local = net::SocketAddress::FromText(address, 0);
    context = std::make_unique<HostContext>(
        SystemSeconds,
        std::make_shared<net::FakeAdapters>(std::vector<net::AdapterAddresses>{{"lo", {local}, {bus->GetBroadcastAddress()}}}),
        [bus, local](runloop::RunLoop&) { return std::make_shared<net::MemoryDatagrams>(bus, local); });
    GlobalInfo::Settings settings;
    settings.hostId = hostId;
    settings.discoveryMgrPort = 0;
    settings.discoveries = {true, false};
    context->GetGlobalInfo().Set(settings);
    context->GetConnectionMgr().RegisterEventHandler(established);
    context->GetGlobalInfo().SetEventHandler(established);
    static const std::vector<uint8_t> random{0xC0, 0xFF, 0xEE};
    device = context->GetDeviceMgr().AddDevice(0x2B894082, 0x1234ABCD, channel, random, "made-up password");
    context->GetDiscoveries().RegisterDiscoveries();
    context->GetDiscoveryMgr().Start(1, std::chrono::seconds(1));
    context->GetDiscoveryMgr().Flush();
  }
  std::shared_ptr<Established> established = std::make_shared<Established>();
  std::unique_ptr<HostContext> context;
  std::shared_ptr<Device> device;
};

void FirstTryToEstablishedTunnel(benchmark::State& state) {
  LayerLog::SetLevel(LayerLog::kError);
  for (auto _ : state) {
    state.PauseTiming();
    auto bus = std::make_shared<net::MemoryDatagramBus>();
    auto a = std::make_unique<Host>(bus, "host-a", "127.0.0.2", 0);
    auto b = std::make_unique<Host>(bus, "host-b", "127.0.0.3", 1);
    state.ResumeTiming();
    a->context->GetDiscoveryMgr().InitiateDiscovery(a->device, 1, std::chrono::seconds(1), true);
    a->established->Wait();
    b->established->Wait();
    state.PauseTiming();
    a.reset();
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(FirstTryToEstablishedTunnel)->Unit(benchmark::kMillisecond);

void GlobalPacketsThroughATunnel(benchmark::State& state) {
  LayerLog::SetLevel(LayerLog::kError);
  auto bus = std::make_shared<net::MemoryDatagramBus>();
  Host a(bus, "host-a", "127.0.0.2", 0);
  Host b(bus, "host-b", "127.0.0.3", 1);
  a.context->GetDiscoveryMgr().InitiateDiscovery(a.device, 1, std::chrono::seconds(1), true);
  a.established->Wait();
  b.established->Wait();
  Tunnel::Ref tunnel = a.context->GetConnectionMgr().GetConnection("host-b");
  const size_t size = static_cast<size_t>(state.range(0));
  size_t sent = 0;
  for (auto _ : state) {
    net::Buffer payload(size);
    payload.WriteBytes(std::vector<uint8_t>(size, 0x5a));
    tunnel->SendGlobalPacket(std::move(payload));
    b.established->WaitForPackets(++sent);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(GlobalPacketsThroughATunnel)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Connects to `to`, sends the frame and reads until the host closes; whether it answered.
bool SendOnANewConnection(const net::SocketAddress& to, const net::Buffer& frame) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool answered = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to.Get()), sizeof(sockaddr_in)) == 0) {
    (void)!::send(fd, frame.Readable().data(), frame.GetDataAvailableForReading(), MSG_NOSIGNAL);
    uint8_t bytes[4096];
    if (::recv(fd, bytes, sizeof(bytes), 0) > 0) answered = true;
  }
  ::close(fd);
  return answered;
}

// What a copy of a hello the host answered before costs when it comes again on a new
// connection: the connection taken, the hello opened and refused unanswered, the end.
void CopiedHelloRefusedOnANewConnection(benchmark::State& state) {
  LayerLog::SetLevel(LayerLog::kError);
  auto bus = std::make_shared<net::MemoryDatagramBus>();
  Host b(bus, "host-b", "127.0.0.3", 1);
  const auto to = net::SocketAddress::FromText("127.0.0.3", b.context->GetDiscoveryMgr().GetListenAddress().GetPort());
  static const std::vector<uint8_t> random{0xC0, 0xFF, 0xEE};
  auto staticKeys = DeviceKeySet::Create(0x2B894082, 0x1234ABCD, random, "made-up password");
  auto session = std::make_shared<net::KeySet>(std::make_unique<net::DHSharedSecret>());
  const net::Buffer hello =
      ClientHelloPacket("copier", net::Buffer::FromBytes(session->GetPublicKey())).Serialize(*staticKeys);
  if (!SendOnANewConnection(to, hello)) state.SkipWithError("the first hello was not answered");
  size_t answered = 0;
  for (auto _ : state) answered += SendOnANewConnection(to, hello) ? 1 : 0;
  if (answered > 0) state.SkipWithError("a copy was answered");
}
BENCHMARK(CopiedHelloRefusedOnANewConnection)->Unit(benchmark::kMicrosecond);

}  // namespace
