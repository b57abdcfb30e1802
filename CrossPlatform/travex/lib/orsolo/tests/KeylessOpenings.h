#pragma once
// What anybody can send to open a tunnel without holding a device's keys.

#include <cstdint>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "CrossPlatform/travex/lib/orsolo/src/TunnelPackets.h"
#include "Platform/net/Buffer.h"

namespace corvane::orsolo::testing {

// The 24 bytes that open a ClientHello of 1,056 payload bytes: magic, frame version 1, the
// hello's id, a size a hello can have; no hello follows.
inline std::vector<uint8_t> HelloHeader() {
  net::Buffer header(PacketHeader::kSize);
  for (uint32_t word : {PacketHeader::kMagic, PacketHeader::kVersion, ClientHelloPacket::kId, PacketHeader::kReserved,
                        PacketHeader::kKeyed, uint32_t{1056}}) {
    header.WriteU32(word);
  }
  auto bytes = header.Readable();
  return {bytes.begin(), bytes.end()};
}

}  // namespace corvane::orsolo::testing
