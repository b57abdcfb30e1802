#pragma once
// One feature of a simulated Vextor 2.0 device: its id, type bits, version and a
// table of function handlers. A device's features are a table of these; adding a
// feature is adding a row.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <variant>

#include "Simulator/VextorLayout.h"

namespace sim {

// What a function answers: its result bytes, or an error code.
using Answer = std::variant<Bytes, vextor::Error>;

struct FunctionCall {
  uint8_t function = 0;
  uint8_t swid = 0;
  std::span<const uint8_t> params;  // every byte after the header, padding included
  uint8_t param(size_t i) const { return i < params.size() ? params[i] : 0; }
};

using FunctionHandler = std::function<Answer(const FunctionCall&)>;

struct VextorFeature {
  uint16_t id = 0;
  uint8_t type = 0;  // bit 7 obsolete, bit 6 software hidden, bit 5 engineering hidden
  uint8_t version = 0;
  std::map<uint8_t, FunctionHandler> functions;
};

// Feature ids of the features every device has.
inline constexpr uint16_t kFeatureRoot = 0x0000;
inline constexpr uint16_t kFeatureSet = 0x0001;

}  // namespace sim
