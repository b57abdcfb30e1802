#pragma once
// Firmware properties (0x1F1F) of a simulated device: a list of named int32 or float
// settings, values little-endian.
//
//   function 0  -> count
//   function 1  p0 = index -> index, descriptor, flags, current (4)[, minimum (4), maximum (4)]
//   function 2  p0 = index -> index, name (15, zero padded)
//   function 3  p0 = index -> index, 4, current (4)
//   function 4  p0 = index, p2-p5 value -> index, 4, the value now held (clamped to the range)
//   function 5, 6  p0 = index -> index; the property is (un)subscribed
//   event 0     records index, 4, value (4) ..., then 0xFF
// An index beyond the list answers OutOfRange. With `echoWrongIndex` set every reply carries
// the index plus one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureFirmwareProperties = 0x1F1F;

struct FirmwareProperty {
  std::string name;
  uint8_t descriptor = 0x04;  // bit 7 persists, bits 4-6 type (0 int32, 1 float), bits 0-3 size
  bool readOnly = false;
  // Raw little-endian value bits; the range only when the device sends one.
  uint32_t value = 0;
  std::optional<std::pair<uint32_t, uint32_t>> range;
  bool subscribed = false;
};

struct FirmwareProperties {
  std::vector<FirmwareProperty> properties;
  bool echoWrongIndex = false;
};

VextorFeature firmwarePropertiesFeature(std::shared_ptr<Guarded<FirmwareProperties>> state);

// The payload of a value-change event for the properties at `indexes`, with their present values.
Bytes firmwarePropertiesEvent(const FirmwareProperties& state, const std::vector<uint8_t>& indexes);

// The raw bits of a float value.
uint32_t floatBits(float value);

}  // namespace sim
