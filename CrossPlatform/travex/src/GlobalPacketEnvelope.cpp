/*
 * Packs a JSON part and a binary part into one byte buffer and takes such a buffer apart again,
 * checking each length against the bytes present before using it. Parse copies both parts out, so
 * the result does not depend on the packet's memory.
 */
#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"

#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {
namespace {

std::uint32_t ReadLittleEndian(const std::uint8_t* at) {
  // Bytes 02 01 00 00 give 2 + 256 = 258, whatever the byte order of the machine.
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

void WriteLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::optional<GlobalPacketEnvelope> GlobalPacketEnvelope::Parse(std::span<const std::uint8_t> packet) {
  const std::uint64_t length = packet.size();
  if (length < 8) {
    TRAVEX_TRACE(kTravexTag, kTraceError, "[Travex] Travex::HandlePacket: received short buffer (length == %d bytes)!\n",
                 int(length));
    return std::nullopt;
  }
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "[Travex] Travex::HandlePacket()");
  // Lengths are held in 64 bits so that the sums below cannot wrap, even when a packet claims
  // lengths near the 32-bit maximum.
  const std::uint64_t json = ReadLittleEndian(packet.data());
  // The subtraction cannot wrap, as length is at least 8 here. For 10 bytes and a JSON length of
  // 3, 6 < 7 refuses the packet: the second length would not fit.
  if (length - 4 < json + 4) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] Travex::HandlePacket: json length is too big (%u bytes) for buffer of %u bytes length!\n",
                 unsigned(json), unsigned(length));
    return std::nullopt;
  }
  const std::uint64_t binary = ReadLittleEndian(packet.data() + 4 + json);
  // Extra bytes at the end are accepted and ignored: 12 bytes with lengths 2 and 1 need only 11.
  if (json + binary + 8 > length) {
    TRAVEX_TRACE(kTravexTag, kTraceError,
                 "[Travex] Travex::HandlePacket: buffer too small (%u bytes) for given json %u and binary %u lengths!\n",
                 unsigned(length), unsigned(json), unsigned(binary));
    return std::nullopt;
  }
  GlobalPacketEnvelope envelope;
  envelope.json.assign(reinterpret_cast<const char*>(packet.data() + 4), json);
  envelope.binary.assign(packet.begin() + 8 + json, packet.begin() + 8 + json + binary);
  return envelope;
}

std::vector<std::uint8_t> GlobalPacketEnvelope::Serialize() const {
  std::vector<std::uint8_t> out;
  out.reserve(8 + json.size() + binary.size());
  WriteLittleEndian(out, static_cast<std::uint32_t>(json.size()));
  out.insert(out.end(), json.begin(), json.end());
  WriteLittleEndian(out, static_cast<std::uint32_t>(binary.size()));
  out.insert(out.end(), binary.begin(), binary.end());
  return out;
}

}  // namespace corvane::travex
