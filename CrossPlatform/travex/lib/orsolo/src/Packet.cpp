#include "CrossPlatform/travex/lib/orsolo/src/Packet.h"

#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

net::Buffer Frame(uint32_t id, uint32_t keyMarker, std::span<const uint8_t> payload) {
  net::Buffer frame(PacketHeader::kSize + payload.size());
  frame.WriteU32(PacketHeader::kMagic);
  frame.WriteU32(PacketHeader::kVersion);
  frame.WriteU32(id);
  frame.WriteU32(PacketHeader::kReserved);
  frame.WriteU32(keyMarker);
  frame.WriteU32(static_cast<uint32_t>(payload.size()));
  frame.WriteBytes(payload);
  return frame;
}

}  // namespace

std::map<uint32_t, Packet::Factory>& Packet::GetMap() {
  static std::map<uint32_t, Factory> map;
  return map;
}

Packet::MapInitializer::MapInitializer(uint32_t id, Factory factory) {
  if (!GetMap().emplace(id, factory).second) NET_THROW("Packet with id: %u already registered.", id);
}

net::Buffer Packet::Plaintext() const {
  net::Buffer plaintext(4 + size_t{GetSize()});
  plaintext.WriteU32(GetVersion());
  Write(plaintext);
  return plaintext;
}

net::Buffer Packet::Serialize(const net::KeySet& keySet) const {
  net::Buffer plaintext = Plaintext();
  std::vector<uint8_t> payload = PacketProtection::Protect(plaintext.Readable(), keySet);
  return Frame(GetId(), PacketHeader::kKeyed, payload);
}

net::Buffer Packet::Serialize() const {
  net::Buffer plaintext = Plaintext();
  return Frame(GetId(), PacketHeader::kPlain, plaintext.Readable());
}

Packet::Ptr Packet::Get(net::Buffer& buffer, const net::KeySet& keySet) {
  Parser parser;
  PacketHeader header;
  net::Buffer payload;
  if (!parser.HandleBuffer(buffer, header, payload)) return nullptr;
  return Get(header, payload, keySet);
}

Packet::Ptr Packet::Get(const PacketHeader& header, const net::Buffer& payload, const net::KeySet& keySet) {
  net::Buffer plaintext = PacketProtection::Unprotect(payload.Readable(), keySet);
  return Get(header, plaintext);
}

Packet::Ptr Packet::Get(const PacketHeader& header, net::Buffer& plaintext) {
  auto found = GetMap().find(header.id);
  if (found == GetMap().end()) {
    NET_THROW("Unable to locate handler for packet: magic = %u, version = %u, id = %u, payloadSize = %u.",
              header.magic, header.version, header.id, header.payloadSize);
  }
  return found->second(plaintext);
}

Packet::Ptr Packet::Get(const uint8_t* bytes, uint32_t length) {
  net::Buffer buffer = net::Buffer::FromBytes({bytes, length});
  Parser parser;
  PacketHeader header;
  net::Buffer payload;
  if (!parser.HandleBuffer(buffer, header, payload)) return nullptr;
  return Get(header, payload);
}

}  // namespace corvane::orsolo
