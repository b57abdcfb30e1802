// A global packet from another computer: its envelope is read or refused; what is read
// lies inside the packet and, written again, gives the packet's bytes back.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>
#include <vector>

#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using corvane::travex::GlobalPacketEnvelope;
  const std::span<const std::uint8_t> packet(data, size);
  auto envelope = GlobalPacketEnvelope::Parse(packet);
  if (!envelope) return 0;
  if (envelope->json.size() + envelope->binary.size() + 8 > size) __builtin_trap();
  const std::vector<std::uint8_t> again = envelope->Serialize();
  if (again.size() > size || !std::equal(again.begin(), again.end(), packet.begin())) __builtin_trap();
  return 0;
}
