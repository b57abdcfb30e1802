#pragma once
// The protected payload of a frame: AES-256-CBC (PKCS#7) of the inner blob
//
//   u32     0x46415253
//   u64     sequence (the sender's count of this direction; 0 where none is kept)
//   buffer  the P plaintext bytes (16-byte buffer header, then the bytes)
//   buffer  HMAC-SHA-256 over (packet id u32, sequence u64, plaintext), 32 bytes
//
// so payloadSize = 16 x (floor((P + 76) / 16) + 1). The MAC binds the frame header's
// packet id and the sequence to the plaintext: a frame relabelled with another id, or
// replayed, fails as a bad signature. The IV belongs to the key set and is never sent.

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/net/Buffer.h"
#include "Platform/net/KeySet.h"

namespace corvane::orsolo {

class PacketProtection {
 public:
  static constexpr size_t kOverhead = 76;
  static constexpr const char* kInvalidBuffer = "Invalid buffer.";
  static constexpr const char* kBadSignature = "Buffer failed signature verifacion.";

  struct Opened {
    net::Buffer plaintext;
    uint64_t sequence = 0;
  };

  static std::vector<uint8_t> Protect(uint32_t packetId, uint64_t sequence, std::span<const uint8_t> plaintext,
                                      const net::KeySet& keySet);
  // Raises the cipher's "decrypt failed", kInvalidBuffer, the serializer's read error or
  // kBadSignature.
  static Opened Unprotect(uint32_t packetId, std::span<const uint8_t> payload, const net::KeySet& keySet);

  static size_t ProtectedSize(size_t plaintextSize) { return 16 * ((plaintextSize + kOverhead) / 16 + 1); }
};

}  // namespace corvane::orsolo
