#include "Simulator/LightingFeatures.h"

namespace sim {

namespace {

uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v); }
uint16_t word(const FunctionCall& c, size_t at) { return static_cast<uint16_t>(c.param(at) << 8 | c.param(at + 1)); }

// Runs `f` on the LED a request names, or answers OutOfRange.
template <class F>
Answer onLed(Guarded<Leds>& leds, const FunctionCall& c, F f) {
  return leds.change([&](Leds& all) -> Answer {
    const size_t index = c.param(0);
    if (index >= all.leds.size()) return vextor::Error::OutOfRange;
    return f(all, all.leds[index], static_cast<uint8_t>(index));
  });
}

}  // namespace

VextorFeature ledControlFeature(std::shared_ptr<Guarded<Leds>> leds) {
  VextorFeature feature{kFeatureLedControl, 0, 0, {}};
  auto& f = feature.functions;
  f[0] = [leds](const FunctionCall&) -> Answer { return Bytes{static_cast<uint8_t>(leds->get().leds.size())}; };
  f[1] = [leds](const FunctionCall& c) {
    return onLed(*leds, c, [](Leds&, Led& l, uint8_t i) -> Answer {
      return Bytes{i, l.type, l.physical, hi(l.capabilities), lo(l.capabilities), l.nvCapabilities};
    });
  };
  f[2] = [leds](const FunctionCall&) -> Answer { return Bytes{static_cast<uint8_t>(leds->get().swControl)}; };
  f[3] = [leds](const FunctionCall& c) -> Answer {
    leds->change([&](Leds& all) { all.swControl = c.param(0) != 0; });
    return Bytes{};
  };
  f[4] = [leds](const FunctionCall& c) {
    return onLed(*leds, c, [](Leds&, Led& l, uint8_t i) -> Answer {
      return Bytes{i, lo(l.state), 0, l.info1, l.hasInfo2, l.info2};
    });
  };
  f[5] = [leds](const FunctionCall& c) {
    return onLed(*leds, c, [&](Leds& all, Led& l, uint8_t i) -> Answer {
      all.stateRequests.push_back(i);
      l.state = word(c, 1);
      for (size_t k = 0; k < 3; ++k) l.params[k] = word(c, 3 + 2 * k);
      return Bytes{i};
    });
  };
  f[6] = [leds](const FunctionCall& c) {
    return onLed(*leds, c, [](Leds&, Led& l, uint8_t i) -> Answer { return Bytes{i, l.nvConfig}; });
  };
  f[7] = [leds](const FunctionCall& c) {
    return onLed(*leds, c, [&](Leds&, Led& l, uint8_t i) -> Answer {
      l.nvConfig = c.param(1);
      return Bytes{i, l.nvConfig};
    });
  };
  return feature;
}

VextorFeature keyboardBacklightFeature(std::shared_ptr<Guarded<Backlight>> backlight) {
  VextorFeature feature{kFeatureKeyboardBacklight, 0, 0, {}};
  feature.functions[0] = [backlight](const FunctionCall&) -> Answer { return Bytes{backlight->get().duration}; };
  feature.functions[1] = [backlight](const FunctionCall& c) -> Answer {
    backlight->change([&](Backlight& b) { b.duration = c.param(0); });
    return Bytes{c.param(0)};
  };
  return feature;
}

VextorFeature backlightFeature(std::shared_ptr<Guarded<Backlight>> backlight) {
  VextorFeature feature{kFeatureBacklight, 0, 0, {}};
  feature.functions[0] = [backlight](const FunctionCall&) -> Answer {
    const Backlight b = backlight->get();
    return Bytes{b.enable, b.options, b.supported, b.effects, 0};
  };
  feature.functions[1] = [backlight](const FunctionCall& c) -> Answer {
    backlight->change([&](Backlight& b) {
      b.enable = c.param(0);
      b.options = c.param(1);
      b.effect = c.param(2);
    });
    return Bytes{};
  };
  feature.functions[2] = [backlight](const FunctionCall&) -> Answer {
    const Backlight b = backlight->get();
    return Bytes{b.levels, b.currentLevel, b.status, b.effect};
  };
  feature.functions[3] = [backlight](const FunctionCall& c) -> Answer {
    backlight->change([&](Backlight& b) { b.effect = c.param(0); });
    return Bytes{};
  };
  return feature;
}

Bytes keyboardBacklightEvent(const VextorDevice& device, uint8_t function, uint8_t level, uint8_t mode,
                             uint8_t status) {
  const uint8_t results[] = {level, mode, status};
  return device.makeReport(device.indexOf(kFeatureKeyboardBacklight), static_cast<uint8_t>(function << 4), results);
}

Bytes backlightInfoEvent(const VextorDevice& device, const Backlight& b) {
  const uint8_t results[] = {b.levels, b.currentLevel, b.status, b.effect};
  return device.makeReport(device.indexOf(kFeatureBacklight), 0x00, results);
}

}  // namespace sim
