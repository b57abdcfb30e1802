#pragma once
// The self-switching wheel of a simulated mouse: Pivex (0x2110) and Pivex with tunable
// torque (0x2111) over one ratchet record. A zero wheel mode or threshold in a write keeps
// the current one.
//
// 0x2110:  0 -> wheel mode, threshold;  1 p0 mode, p1 threshold -> mode, threshold
// 0x2111:  0 -> capabilities (bit 0: tunable torque), default threshold, default torque, byte 3
//          1 -> mode, threshold, torque;  2 p0 mode, p1 threshold, p2 torque -> mode, threshold, torque

#include <array>
#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeaturePivex = 0x2110;
inline constexpr uint16_t kFeaturePivexTunableTorque = 0x2111;

struct PivexState {
  uint8_t wheelMode = 2;  // 1 free spin, 2 ratchet
  uint8_t autoDisengage = 10;
  uint8_t tunableTorque = 60;
  std::array<uint8_t, 4> capabilities = {0x01, 10, 60, 0};
};

VextorFeature pivexFeature(std::shared_ptr<Guarded<PivexState>> state);
VextorFeature pivexTunableTorqueFeature(std::shared_ptr<Guarded<PivexState>> state);

}  // namespace sim
