// Costs of the peer layer's packets: protecting and opening a frame, the parser over a
// stream of large frames, and the Diffie-Hellman work of one handshake.
#include <benchmark/benchmark.h>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "Platform/net/DHSharedSecret.h"

namespace {

using namespace corvane::orsolo;

const net::KeySet& Keys() {
  static const uint8_t random[] = {0xC0, 0xFF, 0xEE};
  static net::KeySetRef keys = DeviceKeySet::Create(0x2B894082, 0x1234ABCD, random, "made-up password");
  return *keys;
}

void ProtectAndOpen(benchmark::State& state) {
  Packets::StaticInit();
  GlobalDataPacket packet("host-a", net::Buffer(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    net::Buffer frame = packet.Serialize(Keys());
    benchmark::DoNotOptimize(Packet::Get(frame, Keys()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(ProtectAndOpen)->Arg(64)->Arg(64 << 10)->Arg(1 << 20);

class CountingHandler : public Parser::PacketHandler {
 public:
  void HandlePacket(const PacketHeader&, net::Buffer payload) override { bytes += payload.GetLength(); }
  size_t bytes = 0;
};

// 1 MiB global packets through the stream parser, in reads of 16 KiB as a socket gives them.
void ParseGlobalPacketStream(benchmark::State& state) {
  Packets::StaticInit();
  net::Buffer frame = GlobalDataPacket("host-a", net::Buffer(1 << 20)).Serialize(Keys());
  std::span<const uint8_t> bytes = frame.Readable();
  Parser parser;
  CountingHandler handler;
  for (auto _ : state) {
    for (size_t at = 0; at < bytes.size(); at += 16384) {
      net::Buffer read = net::Buffer::FromBytes(bytes.subspan(at, std::min<size_t>(16384, bytes.size() - at)));
      parser.HandleBuffer(read, handler);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ParseGlobalPacketStream);

// Both sides' key pairs, secrets and key derivations.
void HandshakeKeyAgreement(benchmark::State& state) {
  for (auto _ : state) {
    net::KeySet client(std::make_unique<net::DHSharedSecret>());
    net::KeySet server(std::make_unique<net::DHSharedSecret>());
    server.ComputeKeys(client.GetPublicKey());
    client.ComputeKeys(server.GetPublicKey());
    benchmark::DoNotOptimize(client.GetSymmetricKey().GetKey().data());
  }
}
BENCHMARK(HandshakeKeyAgreement)->Unit(benchmark::kMillisecond);

}  // namespace
