/*
 * Gives gesture engines their shared geometry, their own injector and a clock taken from the run
 * loop.
 */
#include "Mac/Daemon/gestures/QB650xGesture.h"

QB650xGesture::QB650xGesture(runloop::RunLoop& loop, const input::QBInjectorFactory& injectors, double unit,
                             double width, double height, double resX, double resY)
    : loop_(loop),
      unitInches_(unit),
      widthInches_(width),
      heightInches_(height),
      resX_(resX),
      resY_(resY),
      injector_(injectors.newInjectorWithUnitWidthHeightLogger(unit, width, height, nullptr)) {}

QB650xGesture::~QB650xGesture() = default;


// Uses the loop's clock rather than another one, so event timestamps and timers share a time base.
std::uint64_t QB650xGesture::nowNs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(loop_.now().time_since_epoch()).count());
}
