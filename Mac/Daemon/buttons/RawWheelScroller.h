#pragma once
// Horizontal scrolling with the wheel while a raw-wheel control is held: each raw wheel
// report becomes one unphased horizontal scroll step of the agent's injector, without
// acceleration. A notch (the wheel's multiplier in raw units) scrolls one line at the
// default speed setting, proportionally more or less at other settings; natural
// scrolling reverses the direction. (The device's own wheel handler takes these reports
// over where it exists.) Its injector is a plain one over the scroll and swipe state of the
// injector factory it is handed.

#include <cstdint>
#include <memory>

namespace input {
class QBInjector;
class QBInjectorFactory;
}

class RawWheelScroller {
 public:
  explicit RawWheelScroller(const input::QBInjectorFactory& injectors);
  ~RawWheelScroller();

  // The horizontal step of one report, in pixels (10 pixels are one line).
  static double stepPixels(bool naturalScrolling, double scrollingSpeed, unsigned multiplier, std::int32_t dy);
  void scroll(bool naturalScrolling, double scrollingSpeed, unsigned multiplier, std::int32_t dy);

 private:
  std::unique_ptr<input::QBInjector> injector_;
};
