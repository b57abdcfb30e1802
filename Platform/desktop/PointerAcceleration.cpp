#include "Platform/desktop/PointerAcceleration.h"

#include <X11/Xlib.h>

#include "Platform/desktop/X11Display.h"

namespace desktop {

std::optional<double> pointerAccelerationFactor() {
  const auto connection = X11Display::open({}, "the pointer acceleration");
  if (!connection) return std::nullopt;
  int numerator = 0, denominator = 0, threshold = 0;
  if (!connection->use([&] { XGetPointerControl(connection->get(), &numerator, &denominator, &threshold); }) ||
      denominator == 0)
    return std::nullopt;
  return static_cast<double>(numerator) / denominator;
}

}  // namespace desktop
