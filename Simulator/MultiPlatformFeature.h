#pragma once
// Per-host platforms of a simulated multi-host keyboard (0x4531).
//
//   function 0  -> capability mask (2), platforms, descriptors, hosts, current host, its platform
//   function 1  p0 index -> the descriptor's 16 bytes (byte 0 the index)
//   function 2  p0 host -> host, status, platform, source, auto platform, auto descriptor
//   function 3  p0 host, p1 platform (the host's platform changes)
// Host 0xFF is the current host. A descriptor or host index beyond the lists: InvalidArgument.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureMultiPlatform = 0x4531;

struct PlatformHost {
  uint8_t status = 0;  // 1: paired
  uint8_t platform = 0;
  uint8_t source = 0;
};
struct MultiPlatformState {
  uint16_t capabilityMask = 0;
  uint8_t platforms = 0;
  std::vector<std::array<uint8_t, 16>> descriptors;
  std::vector<PlatformHost> hosts;
  uint8_t current = 0;
};

VextorFeature multiPlatformFeature(std::shared_ptr<Guarded<MultiPlatformState>> state);

}  // namespace sim
