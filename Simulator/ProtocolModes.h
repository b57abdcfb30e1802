#pragma once
// Simulated devices that speak another feature protocol than Vextor 2.0.
//
// Pellar++: the ping carries its value first (00 00 are the rest); the feature set's count
// includes the root (a host subtracts one), and GetFeatureId answers a batch: r0 = n, then
// n four-byte records for the asked index and the ones after it.
//
// Vextor 1.0 only: the device knows no features; every feature request is refused with a
// Vextor 1.0 error report (0x8F) carrying InvalidSubid, which is how a host tells such a
// device from a Vextor 2.0 one.

#include <cstdint>
#include <span>

#include "Simulator/VextorDevice.h"

namespace sim {

inline constexpr uint8_t kVxr10ErrorMarker = 0x8F;
inline constexpr uint8_t kVxr10InvalidSubid = 0x01;

void usePellarProtocol(VextorDevice& device, unsigned batchSize);
void useVextor10Only(VextorDevice& device);

// A Vextor 1.0 error report for a request: 0x10, device index, 0x8F, sub id, register, code.
Bytes makeVxr10Error(std::span<const uint8_t> request, uint8_t code);

}  // namespace sim
