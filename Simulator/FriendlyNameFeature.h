#pragma once
// Device friendly name (0x0007) of a simulated device: the user's name, the factory default
// and the longest name the device takes.
//
//   function 0  -> current length, maximum length, default length
//   function 1  p0 = index -> index, 15 bytes of the current name from the index (zero padded)
//   function 2  p0 = index -> index, 15 bytes of the default name from the index
//   function 3  p0 = index, p1-p15 bytes -> index; the bytes are written at the index (the
//               name grows to hold them; trailing zero bytes end it)
//   function 4  -> nothing; the current name becomes the default
// An index at or beyond the maximum answers OutOfRange.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureDeviceFriendlyName = 0x0007;

struct FriendlyName {
  std::string name;
  std::string defaultName;
  uint8_t maxLength = 32;
  // The indexes of every chunk written, in order.
  std::vector<uint8_t> writes;
  int resets = 0;
};

VextorFeature friendlyNameFeature(std::shared_ptr<Guarded<FriendlyName>> state);

}  // namespace sim
