#include "Platform/desktop/PointerAcceleration.h"

#include <X11/Xlib.h>

namespace desktop {

std::optional<double> pointerAccelerationFactor() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  int numerator = 0, denominator = 0, threshold = 0;
  XGetPointerControl(display, &numerator, &denominator, &threshold);
  XCloseDisplay(display);
  if (denominator == 0) return std::nullopt;
  return static_cast<double>(numerator) / denominator;
}

}  // namespace desktop
