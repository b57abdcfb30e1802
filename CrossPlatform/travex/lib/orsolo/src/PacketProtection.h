#pragma once
// The protected payload of a frame: AES-256-CBC (PKCS#7) of the inner blob
//
//   u32     0x46415253
//   buffer  the P plaintext bytes (16-byte buffer header, then the bytes)
//   buffer  HMAC-SHA-256 of the P plaintext bytes, 32 bytes
//
// so payloadSize = 16 x (floor((P + 68) / 16) + 1), and nothing follows the MAC. The MAC covers neither the frame
// header nor the buffer headers, and the IV belongs to the key set (never sent): the
// same plaintext under the same keys gives the same payload. What a receiver needs
// against replays it keeps itself (session keys per tunnel, a memory of the discovery
// datagrams it took).

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/net/Buffer.h"
#include "Platform/net/KeySet.h"

namespace corvane::orsolo {

class PacketProtection {
 public:
  static constexpr size_t kOverhead = 68;
  static constexpr const char* kInvalidBuffer = "Invalid buffer.";
  static constexpr const char* kBadSignature = "Buffer failed signature verifacion.";

  static std::vector<uint8_t> Protect(std::span<const uint8_t> plaintext, const net::KeySet& keySet);
  // The plaintext. Raises the cipher's "decrypt failed", kInvalidBuffer (also for bytes
  // after the MAC), the serializer's read error or kBadSignature.
  static net::Buffer Unprotect(std::span<const uint8_t> payload, const net::KeySet& keySet);

  static size_t ProtectedSize(size_t plaintextSize) { return 16 * ((plaintextSize + kOverhead) / 16 + 1); }
};

}  // namespace corvane::orsolo
