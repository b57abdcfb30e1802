// Discovery datagrams from outside, handled by a host on an in-memory bus that shares one
// device: the first byte picks the road.
//   0  the bytes as they came
//   1  a packet id (u32) and a plaintext, protected with the device's keys and a sequence
//      of this moment, so every discovery handler runs on what the readers make of it
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CrossPlatform/travex/lib/orsolo/src/BroadcastDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "Platform/net/MemoryDatagrams.h"

namespace {

using namespace corvane::orsolo;

struct Host {
  Host() {
    auto address = net::SocketAddress::FromText("127.0.0.2", 0);
    auto adapters = std::make_shared<net::FakeAdapters>(
        std::vector<net::AdapterAddresses>{{"lo", {address}, {bus->GetBroadcastAddress()}}});
    context = std::make_unique<HostContext>(SystemSeconds, adapters, [bus = bus, address](runloop::RunLoop&) {
      return std::make_shared<net::MemoryDatagrams>(bus, address);
    });
    context->GetGlobalInfo().SetHostId("fuzz-host");
    static const std::vector<uint8_t> random{0xC0, 0xFF, 0xEE};
    device = context->GetDeviceMgr().AddDevice(0x2B894082, 0x1234ABCD, 1, random, "made-up password");
  }
  std::shared_ptr<net::MemoryDatagramBus> bus = std::make_shared<net::MemoryDatagramBus>();
  std::unique_ptr<HostContext> context;
  std::shared_ptr<Device> device;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LayerLog::SetLevel(LayerLog::kError);
  static Host host;
  if (size == 0) return 0;
  net::Datagram datagram;
  datagram.from = net::SocketAddress::FromText("127.0.0.9", 40000);
  datagram.to = host.bus->GetBroadcastAddress().WithPort(BroadcastDiscovery::kPort);
  if (data[0] % 2 == 0 || size < 5) {
    datagram.bytes = net::Buffer::FromBytes({data + 1, size - 1});
  } else {
    uint32_t id = uint32_t{data[1]} << 24 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 8 | data[4];
    std::vector<uint8_t> sealed = PacketProtection::Protect({data + 5, size - 5}, *host.device->GetKeySet());
    net::Buffer frame(PacketHeader::kSize + sealed.size());
    for (uint32_t word : {PacketHeader::kMagic, PacketHeader::kVersion, id, PacketHeader::kReserved,
                          PacketHeader::kKeyed, static_cast<uint32_t>(sealed.size())}) {
      frame.WriteU32(word);
    }
    frame.WriteBytes(sealed);
    datagram.bytes = std::move(frame);
  }
  host.context->GetBroadcastDiscovery().HandleUDPSocketReadMsg(std::move(datagram));
  host.context->GetBroadcastDiscovery().Flush();
  // A device a beacon disabled answers the next ones too.
  host.device->SetEnabled(true);
  return 0;
}
