#pragma once
// Battery features of a simulated device, over one battery.
//
// Battery level status (0x1000):
//   function 0  -> level, next level, status;  function 1 -> levels, flags, life (2), critical
//   notification: level, next level, status
// Unified battery (0x1004):
//   function 0  -> supported levels, capabilities
//   function 1  -> state of charge, level bits, charging status, external power
//   function 2  -> nothing; counted as a request to show the status
//   notification 0: state of charge, level bits, charging status, external power

#include <cstdint>
#include <memory>

#include "Simulator/Guarded.h"
#include "Simulator/VextorDevice.h"

namespace sim {

inline constexpr uint16_t kFeatureBatteryLevelStatus = 0x1000;
inline constexpr uint16_t kFeatureUnifiedBattery = 0x1004;

struct Battery {
  // 0x1000
  uint8_t level = 50, nextLevel = 20, status = 0;
  uint8_t numberOfLevels = 4, flags = 0;
  uint16_t nominalLife = 300;
  uint8_t criticalLevel = 5;
  // 0x1004
  uint8_t supportedLevels = 0x0F, capabilities = 0x02;
  uint8_t stateOfCharge = 80, levelBits = 0x04, charging = 0, externalPower = 0;
  int showRequests = 0;
};

VextorFeature batteryLevelStatusFeature(std::shared_ptr<Guarded<Battery>> battery);
VextorFeature unifiedBatteryFeature(std::shared_ptr<Guarded<Battery>> battery);

// The notification of each feature with the battery's present values (the device must have the feature).
Bytes batteryLevelStatusEvent(const VextorDevice& device, const Battery& battery, uint8_t function = 0);
Bytes unifiedBatteryEvent(const VextorDevice& device, const Battery& battery);

}  // namespace sim
