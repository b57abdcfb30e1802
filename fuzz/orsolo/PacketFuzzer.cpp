// Peer packets from outside: the first byte picks the road.
//   0  the bytes as a tunnel's stream: every frame the parser cuts is built plain and,
//      as a protected payload, opened with a device's keys
//   1  a packet id (u32) and a plaintext, protected with the device's keys and opened
//      again: every class's reader under a valid signature
//   2  an error record's XML text, 3  a directory entry's XML text
#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"

namespace {

using namespace corvane::orsolo;

const net::KeySet& DeviceKeys() {
  static const uint8_t random[] = {0xC0, 0xFF, 0xEE};
  static net::KeySetRef keys = DeviceKeySet::Create(0x2B894082, 0x1234ABCD, random, "made-up password");
  return *keys;
}

// Everything a reader may raise is the layer's error; anything else reaches the fuzzer.
template <typename Step>
void Guarded(Step step) {
  try {
    step();
  } catch (const net::Exception&) {
  }
}

class BuildingHandler : public Parser::PacketHandler {
 public:
  void HandlePacket(const PacketHeader& header, net::Buffer payload) override {
    Guarded([&] {
      net::Buffer plaintext = payload;
      Packet::Get(header, plaintext);
    });
    Guarded([&] { Packet::Get(header, payload, DeviceKeys()); });
  }
};

void AsStream(const uint8_t* data, size_t size) {
  Parser parser;
  BuildingHandler handler;
  // Cut in two reads, so that frames also cross a read.
  size_t half = size / 2;
  for (auto [at, length] : {std::pair{size_t{0}, half}, std::pair{half, size - half}}) {
    net::Buffer input = net::Buffer::FromBytes({data + at, length});
    Guarded([&] { parser.HandleBuffer(input, handler); });
  }
  Guarded([&] { Packet::Get(data, static_cast<uint32_t>(size)); });
}

void AsProtectedPlaintext(const uint8_t* data, size_t size) {
  if (size < 4) return;
  uint32_t id = uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
  std::vector<uint8_t> sealed = PacketProtection::Protect({data + 4, size - 4}, DeviceKeys());
  PacketHeader header{PacketHeader::kMagic, 1, id, PacketHeader::kReserved, PacketHeader::kKeyed,
                      static_cast<uint32_t>(sealed.size())};
  Guarded([&] {
    Packet::Ptr packet = Packet::Get(header, net::Buffer::FromBytes(sealed), DeviceKeys());
    // What was read writes again in exactly the size it announces.
    if (packet) packet->Serialize();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Packets::StaticInit();
  if (size == 0) return 0;
  const uint8_t* rest = data + 1;
  size_t restSize = size - 1;
  std::string text(reinterpret_cast<const char*>(rest), restSize);
  switch (data[0] % 4) {
    case 0:
      AsStream(rest, restSize);
      break;
    case 1:
      AsProtectedPlaintext(rest, restSize);
      break;
    case 2:
      Guarded([&] { ErrorPacketBody::ToXml(ErrorPacketBody::FromXml(text)); });
      break;
    case 3:
      Guarded([&] { FileInfoPacketBody::ToXml(FileInfoPacketBody::FromXml(text)); });
      break;
  }
  return 0;
}
