/*
 * Seals a plaintext with a key set and opens it again. Protect signs, wraps and encrypts;
 * Unprotect takes the same steps backwards and hands out the plaintext only after the MAC has
 * matched.
 */
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"

#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {

std::vector<uint8_t> PacketProtection::Protect(std::span<const uint8_t> plaintext, const net::KeySet& keySet) {
  net::MacKey::Mac mac = keySet.GetMacKey().Sign({plaintext});
  // The 68 extra bytes are 4 for the magic, two buffer headers of 16 and the MAC's 32: a 12-byte
  // plaintext makes an 80-byte blob, which encrypts to 96.
  net::Buffer inner(plaintext.size() + kOverhead);
  inner.WriteU32(PacketHeader::kMagic);
  inner.WriteBuffer(net::Buffer::FromBytes(plaintext));
  inner.WriteBuffer(net::Buffer::FromBytes(mac));
  return keySet.GetSymmetricKey().Encrypt(inner.Readable());
}

net::Buffer PacketProtection::Unprotect(std::span<const uint8_t> payload, const net::KeySet& keySet) {
  std::vector<uint8_t> blob = keySet.GetSymmetricKey().Decrypt(payload);
  net::Buffer inner = net::Buffer::FromBytes(blob);
  // The length is tested first, so that a blob under 4 bytes ends in kInvalidBuffer and not in a
  // read error.
  if (inner.GetDataAvailableForReading() < 4 || inner.ReadU32() != PacketHeader::kMagic) {
    NET_THROW("%s", kInvalidBuffer);
  }
  net::Buffer plaintext = inner.ReadBuffer();
  net::Buffer mac = inner.ReadBuffer();
  // A sender writes nothing after the MAC; blocks appended to a captured payload leave bytes
  // there (when their padding happens to pass).
  if (inner.GetDataAvailableForReading() != 0) NET_THROW("%s", kInvalidBuffer);
  net::MacKey::Mac expected = keySet.GetMacKey().Sign({plaintext.Readable()});
  if (!net::MacKey::Equal(expected, mac.Readable())) NET_THROW("%s", kBadSignature);
  return plaintext;
}

}  // namespace corvane::orsolo
