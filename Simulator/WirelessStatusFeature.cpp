#include "Simulator/WirelessStatusFeature.h"

namespace sim {

VextorFeature wirelessStatusFeature() { return VextorFeature{kFeatureWirelessStatus, 0, 0, {}}; }

Bytes wirelessStatusEvent(const VextorDevice& device, bool reconnect, bool configNeeded, bool powerSwitch) {
  const uint8_t results[] = {static_cast<uint8_t>(reconnect), static_cast<uint8_t>(configNeeded),
                             static_cast<uint8_t>(powerSwitch)};
  return device.makeReport(device.indexOf(kFeatureWirelessStatus), 0x00, results);
}

}  // namespace sim
