#pragma once
// Counters that analytics features send as runs of unsigned 32-bit big-endian values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov::counter_payload {

// The N counters at the start of a payload that the caller has checked to hold 4 * N bytes.
template <size_t N>
std::array<uint32_t, N> counters(const std::vector<Byte>& payload) {
  std::array<uint32_t, N> out{};
  for (size_t i = 0; i < N; ++i) {
    const size_t at = i * 4;
    out[i] = static_cast<uint32_t>(payload[at]) << 24 | static_cast<uint32_t>(payload[at + 1]) << 16 |
             static_cast<uint32_t>(payload[at + 2]) << 8 | payload[at + 3];
  }
  return out;
}

}  // namespace vurov::counter_payload
