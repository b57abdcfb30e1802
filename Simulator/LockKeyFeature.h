#pragma once
// Lock key state (0x4220) of a simulated keyboard: one byte of lock states (bit 1: caps lock).
//
//   function 0  -> lock states
// The keyboard sends the byte as a notification when it changes (the test sends it).

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureLockKeyState = 0x4220;
inline constexpr uint8_t kCapsLockState = 0x02;

VextorFeature lockKeyStateFeature(std::shared_ptr<Guarded<uint8_t>> locks);

}  // namespace sim
