#pragma once
// The shared device of the peer layer's tests and of orsolo-peer: a made-up model id and
// unit id, random bytes and password.

#include <cstdint>
#include <vector>

namespace corvane::orsolo::testing {

inline constexpr uint32_t kModelId = 0xB042;
inline constexpr uint32_t kUnitId = 0x1A2B3C4D;
inline const std::vector<uint8_t> kRandom{0x5e, 0x11, 0xa7, 0x03, 0x9c, 0x42, 0x17, 0xd8};
inline constexpr const char* kPassword = "meadow-lantern";

}  // namespace corvane::orsolo::testing
