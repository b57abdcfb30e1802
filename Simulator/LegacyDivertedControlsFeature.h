#pragma once
// The older special-keys feature (0x1B00) of a simulated legacy device: a list of
// controls, each with its id, the task id the device assigns it, its flags and whether its
// reporting is on.
//
//   function 0  -> count
//   function 1  p0 index -> control id (2, big-endian), task id (2, big-endian), flags
//   function 2  p0 index -> index, reporting state (bit 0: on)
//   function 3  p0 index, p1 on -> index, reporting state as now set
//   an index beyond the list: OutOfRange
//   notification (function 0): the ids of the controls held down, big-endian, 0 after the last

#include <cstdint>
#include <memory>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorDevice.h"

namespace sim {

inline constexpr uint16_t kFeatureLegacySpecialKeys = 0x1B00;

struct LegacyControl {
  uint16_t controlId = 0;
  uint16_t taskId = 0;
  uint8_t flags = 0;
  bool reporting = false;
};
struct LegacyControls {
  std::vector<LegacyControl> controls;
};

VextorFeature legacySpecialKeysFeature(std::shared_ptr<Guarded<LegacyControls>> state);

// The notification listing the controls held down (at most eight fit a long report).
Bytes legacyControlsHeldEvent(const VextorDevice& device, const std::vector<uint16_t>& held);

}  // namespace sim
