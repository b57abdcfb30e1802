#include "Simulator/LegacyDivertedControlsFeature.h"

namespace sim {

namespace {

uint8_t reportingByte(const LegacyControl& c) { return c.reporting ? 1 : 0; }

}  // namespace

VextorFeature legacySpecialKeysFeature(std::shared_ptr<Guarded<LegacyControls>> state) {
  VextorFeature feature{kFeatureLegacySpecialKeys, 0, 0, {}};
  feature.functions[0] = [state](const FunctionCall&) -> Answer {
    return Bytes{static_cast<uint8_t>(state->get().controls.size())};
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    const auto s = state->get();
    if (c.param(0) >= s.controls.size()) return vextor::Error::OutOfRange;
    const LegacyControl& control = s.controls[c.param(0)];
    return Bytes{static_cast<uint8_t>(control.controlId >> 8), static_cast<uint8_t>(control.controlId),
                 static_cast<uint8_t>(control.taskId >> 8), static_cast<uint8_t>(control.taskId), control.flags};
  };
  feature.functions[2] = [state](const FunctionCall& c) -> Answer {
    const auto s = state->get();
    if (c.param(0) >= s.controls.size()) return vextor::Error::OutOfRange;
    return Bytes{c.param(0), reportingByte(s.controls[c.param(0)])};
  };
  feature.functions[3] = [state](const FunctionCall& c) -> Answer {
    const uint8_t index = c.param(0);
    const bool on = c.param(1) != 0;
    return state->change([&](LegacyControls& s) -> Answer {
      if (index >= s.controls.size()) return vextor::Error::OutOfRange;
      s.controls[index].reporting = on;
      return Bytes{index, reportingByte(s.controls[index])};
    });
  };
  return feature;
}

Bytes legacyControlsHeldEvent(const VextorDevice& device, const std::vector<uint16_t>& held) {
  Bytes results;
  for (uint16_t id : held) {
    results.push_back(static_cast<uint8_t>(id >> 8));
    results.push_back(static_cast<uint8_t>(id));
  }
  return device.makeReport(device.indexOf(kFeatureLegacySpecialKeys), 0x00, results);
}

}  // namespace sim
