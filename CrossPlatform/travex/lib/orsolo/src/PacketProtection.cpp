#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"

#include "CrossPlatform/travex/lib/orsolo/src/PacketHeader.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

std::array<uint8_t, 12> SignedHeader(uint32_t packetId, uint64_t sequence) {
  net::Buffer words(12);
  words.WriteU32(packetId);
  words.WriteU64(sequence);
  std::array<uint8_t, 12> bytes{};
  std::copy(words.Storage().begin(), words.Storage().end(), bytes.begin());
  return bytes;
}

}  // namespace

std::vector<uint8_t> PacketProtection::Protect(uint32_t packetId, uint64_t sequence,
                                               std::span<const uint8_t> plaintext, const net::KeySet& keySet) {
  auto signedHeader = SignedHeader(packetId, sequence);
  net::MacKey::Mac mac = keySet.GetMacKey().Sign({signedHeader, plaintext});
  net::Buffer inner(plaintext.size() + kOverhead);
  inner.WriteU32(PacketHeader::kMagic);
  inner.WriteU64(sequence);
  inner.WriteBuffer(net::Buffer::FromBytes(plaintext));
  inner.WriteBuffer(net::Buffer::FromBytes(mac));
  return keySet.GetSymmetricKey().Encrypt(inner.Readable());
}

PacketProtection::Opened PacketProtection::Unprotect(uint32_t packetId, std::span<const uint8_t> payload,
                                                     const net::KeySet& keySet) {
  std::vector<uint8_t> blob = keySet.GetSymmetricKey().Decrypt(payload);
  net::Buffer inner = net::Buffer::FromBytes(blob);
  if (inner.GetDataAvailableForReading() < 4 || inner.ReadU32() != PacketHeader::kMagic) {
    NET_THROW("%s", kInvalidBuffer);
  }
  Opened opened;
  opened.sequence = inner.ReadU64();
  opened.plaintext = inner.ReadBuffer();
  net::Buffer mac = inner.ReadBuffer();
  auto signedHeader = SignedHeader(packetId, opened.sequence);
  net::MacKey::Mac expected = keySet.GetMacKey().Sign({signedHeader, opened.plaintext.Readable()});
  if (!net::MacKey::Equal(expected, mac.Readable())) NET_THROW("%s", kBadSignature);
  return opened;
}

}  // namespace corvane::orsolo
