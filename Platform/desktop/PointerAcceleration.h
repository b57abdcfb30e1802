#pragma once
// The desktop's pointer acceleration factor: the X server's pointer control (numerator over
// denominator); none without a display or with a zero denominator.

#include <optional>

namespace desktop {

std::optional<double> pointerAccelerationFactor();

}  // namespace desktop
