#include "CrossPlatform/vurov/Source/PellarPacketFormat.h"

namespace vurov::pellar {

SplitError split_message(std::span<const Byte> message, unsigned maxPacketSize, unsigned headerSize,
                         std::vector<std::vector<Byte>>& packets) {
  packets.clear();
  if (maxPacketSize < headerSize + 2u || headerSize + 2u < headerSize) return SplitError::BadSizes;
  if (message.size() < headerSize) return SplitError::ShortMessage;
  const size_t chunk = maxPacketSize - headerSize - 1;
  const size_t payload = message.size() - headerSize;
  // A message whose payload is an exact multiple of the chunk (or empty) still ends with
  // a last packet: only payload beyond the last full chunk's end forces another packet.
  const size_t count = payload <= chunk ? 1 : (payload - 1) / chunk + 1;
  if (count > kMaxPacketsPerMessage) return SplitError::TooManyPackets;

  const auto header = message.first(headerSize);
  size_t offset = headerSize;
  for (size_t n = 0; n < count; ++n) {
    const bool last = n + 1 == count;
    const size_t take = last ? message.size() - offset : chunk;
    std::vector<Byte> packet(header.begin(), header.end());
    packet.push_back(control_byte(static_cast<unsigned>(n), !last));
    packet.insert(packet.end(), message.begin() + static_cast<ptrdiff_t>(offset),
                  message.begin() + static_cast<ptrdiff_t>(offset + take));
    packets.push_back(std::move(packet));
    offset += take;
  }
  return SplitError::None;
}

}  // namespace vurov::pellar
