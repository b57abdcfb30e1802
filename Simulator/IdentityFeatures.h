#pragma once
// Identity features of a simulated device.
//
// Device name and type (0x0005):
//   function 0  -> name length
//   function 1  p0 = offset -> the name's bytes from offset on (as many as the report holds)
//   function 2  -> type
// Crypto identifier (0x0021):
//   function 0  -> identifier bytes 0-15;  function 1 -> bytes 16-31
//   function 2  -> nothing; the device makes a new identifier

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Simulator/Guarded.h"
#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureDeviceNameType = 0x0005;
inline constexpr uint16_t kFeatureCryptoIdentifier = 0x0021;

// The name's bytes are served as they are (a zero byte inside ends the name on the host).
VextorFeature deviceNameTypeFeature(std::string name, uint8_t type);

using CryptoIdentifier = std::array<uint8_t, 32>;
// Starts at `first`; each regeneration adds 1 to every byte.
struct CryptoIdentifierState {
  explicit CryptoIdentifierState(CryptoIdentifier first) : identifier(first) {}
  Guarded<CryptoIdentifier> identifier;
  Guarded<int> regenerations;
};
VextorFeature cryptoIdentifierFeature(std::shared_ptr<CryptoIdentifierState> state);

}  // namespace sim
