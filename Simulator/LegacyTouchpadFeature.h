#pragma once
// Touch-surface information and raw touch mode (0x6110) of a simulated legacy touch device.
//
//   function 0  -> max x (2, big-endian), max y (2), resolution (2), origin quadrant, 0
//   function 1  -> raw mode
//   function 2  p0 mode -> the mode as now set (modes above 3: InvalidArgument)
//   notification 1 (status changed): status

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorDevice.h"

namespace sim {

inline constexpr uint16_t kFeatureLegacyTouchpad = 0x6110;

struct LegacyTouchpad {
  uint16_t maxX = 2835, maxY = 2356, resolution = 600;
  uint8_t quadrant = 1;
  uint8_t mode = 0;
  uint8_t modeWrites = 0;  // how many mode writes reached the device
};

VextorFeature legacyTouchpadFeature(std::shared_ptr<Guarded<LegacyTouchpad>> state);

}  // namespace sim
