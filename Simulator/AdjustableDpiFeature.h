#pragma once
// Sensor resolution (0x2201) of a simulated pointing device, one entry per sensor. A
// sensor's list holds its entries as the device sends them: resolutions, and step markers
// 0xE0nn between two bounds; the answer ends it with 0x0000 where the report has room.
//
//   function 0  -> sensor count
//   function 1  p0 sensor -> sensor, list entries (2 bytes each, big-endian), 0x0000
//   function 2  p0 sensor -> sensor, current (2), default (2)
//   function 3  p0 sensor, p1-2 resolution, p3 level (version 2 and later) -> sensor, resolution (2)
// A sensor beyond the list: InvalidArgument. The feature's version (1 or 2) is the row's.

#include <cstdint>
#include <memory>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureAdjustableDpi = 0x2201;

struct DpiSensor {
  std::vector<uint16_t> entries;
  uint16_t current = 0;
  uint16_t defaultDpi = 0;
};
struct DpiState {
  std::vector<DpiSensor> sensors;
  // The parameters of every resolution write, in order.
  std::vector<Bytes> writes;
};

VextorFeature adjustableDpiFeature(std::shared_ptr<Guarded<DpiState>> state, uint8_t version);

}  // namespace sim
