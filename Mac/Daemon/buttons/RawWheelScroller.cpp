#include "Mac/Daemon/buttons/RawWheelScroller.h"

#include "Mac/Daemon/buttons/QB1B04ControlConfiguration.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"

#include <cmath>

namespace {
constexpr double kPixelsPerLine = 10.0;
// Wheel travel of one line, so that the injector counts each step as a line step too.
constexpr double kInchesPerLine = 0.1;
}

RawWheelScroller::RawWheelScroller(const input::QBInjectorFactory& injectors)
    : injector_(std::make_unique<input::QBInjector>(0.0, 0.0, 0.0, nullptr, injectors.sharedState(),
                                                    injectors.queue())) {}

RawWheelScroller::~RawWheelScroller() = default;

double RawWheelScroller::stepPixels(bool naturalScrolling, double scrollingSpeed, unsigned multiplier,
                                    std::int32_t dy) {
  if (multiplier == 0) multiplier = 1;
  static const double kDefaultSpeed = QB1B04ControlConfiguration::scrollingSpeedFactor(nullptr);
  const double lines = static_cast<double>(dy) / multiplier * (scrollingSpeed / kDefaultSpeed);
  // The wheel turned away from the user scrolls left; natural scrolling turns it round.
  return (naturalScrolling ? lines : -lines) * kPixelsPerLine;
}

void RawWheelScroller::scroll(bool naturalScrolling, double scrollingSpeed, unsigned multiplier, std::int32_t dy) {
  const double x = stepPixels(naturalScrolling, scrollingSpeed, multiplier, dy);
  if (x == 0) return;
  const double inches = std::fabs(x) / kPixelsPerLine * kInchesPerLine;
  injector_->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(x, 0, inches, 0, 0, 0, 0,
                                                                                            false, false);
}
