#pragma once
// Pointer motion scaling (0x2205) of a simulated mouse: one 16-bit value.
//
//   function 0  -> value (2, big-endian)
//   function 1  p0-1 value -> the value as now set

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeaturePointerScaling = 0x2205;

VextorFeature pointerScalingFeature(std::shared_ptr<Guarded<uint16_t>> value);

}  // namespace sim
