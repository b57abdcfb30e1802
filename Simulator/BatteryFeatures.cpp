#include "Simulator/BatteryFeatures.h"

namespace sim {

namespace {
Bytes levels(const Battery& b) { return {b.level, b.nextLevel, b.status}; }
Bytes unified(const Battery& b) { return {b.stateOfCharge, b.levelBits, b.charging, b.externalPower}; }
}  // namespace

VextorFeature batteryLevelStatusFeature(std::shared_ptr<Guarded<Battery>> battery) {
  VextorFeature feature{kFeatureBatteryLevelStatus, 0, 0, {}};
  feature.functions[0] = [battery](const FunctionCall&) -> Answer { return levels(battery->get()); };
  feature.functions[1] = [battery](const FunctionCall&) -> Answer {
    const Battery b = battery->get();
    return Bytes{b.numberOfLevels, b.flags, static_cast<uint8_t>(b.nominalLife >> 8), static_cast<uint8_t>(b.nominalLife),
                 b.criticalLevel};
  };
  return feature;
}

VextorFeature unifiedBatteryFeature(std::shared_ptr<Guarded<Battery>> battery) {
  VextorFeature feature{kFeatureUnifiedBattery, 0, 0, {}};
  feature.functions[0] = [battery](const FunctionCall&) -> Answer {
    const Battery b = battery->get();
    return Bytes{b.supportedLevels, b.capabilities};
  };
  feature.functions[1] = [battery](const FunctionCall&) -> Answer { return unified(battery->get()); };
  feature.functions[2] = [battery](const FunctionCall&) -> Answer {
    battery->change([](Battery& b) { ++b.showRequests; });
    return Bytes{};
  };
  return feature;
}

Bytes batteryLevelStatusEvent(const VextorDevice& device, const Battery& battery, uint8_t function) {
  return device.makeReport(device.indexOf(kFeatureBatteryLevelStatus), static_cast<uint8_t>(function << 4),
                           levels(battery));
}

Bytes unifiedBatteryEvent(const VextorDevice& device, const Battery& battery) {
  return device.makeReport(device.indexOf(kFeatureUnifiedBattery), 0x00, unified(battery));
}

}  // namespace sim
