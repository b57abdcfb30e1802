#pragma once
// The 24-byte header that opens every frame: six big-endian u32 words.
//
//   offset  field        value
//   0       magic        0x46415253
//   4       version      1, the frame format
//   8       id           the packet id
//   12      reserved     0xFFFFFFFF, not interpreted
//   16      keyMarker    0 protected with a key set, 0xFFFFFFFF plain; not interpreted
//   20      payloadSize  bytes of payload that follow, 1 to 10,485,759

#include <cstdint>

namespace corvane::orsolo {

struct PacketHeader {
  static constexpr uint32_t kMagic = 0x46415253;
  static constexpr uint32_t kVersion = 1;
  static constexpr uint32_t kSize = 24;
  static constexpr uint32_t kReserved = 0xFFFFFFFF;
  static constexpr uint32_t kKeyed = 0;
  static constexpr uint32_t kPlain = 0xFFFFFFFF;
  // Exclusive bound on payloadSize of every parser of the layer.
  static constexpr uint32_t kMaxPayloadSize = 0xA00000;

  uint32_t magic = 0;
  uint32_t version = 0;
  uint32_t id = 0;
  uint32_t reserved = kReserved;
  uint32_t keyMarker = kPlain;
  uint32_t payloadSize = 0;

  bool operator==(const PacketHeader&) const = default;
};

}  // namespace corvane::orsolo
