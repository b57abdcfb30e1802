#pragma once
// Wireless status (0x1D4B) of a simulated device: it has no functions a host calls; the
// device sends an event (software id 0, event 0) when its link comes back:
//
//   p0 = 1 reconnected, p1 = 1 configuration needed, p2 = 1 the power switch was used

#include <cstdint>

#include "Simulator/VextorDevice.h"

namespace sim {

inline constexpr uint16_t kFeatureWirelessStatus = 0x1D4B;

VextorFeature wirelessStatusFeature();

// The event report of the device's 0x1D4B feature (the device must have one).
Bytes wirelessStatusEvent(const VextorDevice& device, bool reconnect, bool configNeeded, bool powerSwitch);

}  // namespace sim
