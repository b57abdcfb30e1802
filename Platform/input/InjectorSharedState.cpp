/*
 * Sets up the shared switch with ratio 2, a time constant of 0.3 seconds and first-side amounts
 * counted four times.
 */
#include "Platform/input/InjectorSharedState.h"

namespace input {

InjectorSharedState::InjectorSharedState(HysteresisSwitch::Clock clock)
    : hysteresisSwitchPhasedUnphased(2.0, 0.3, 4.0, std::move(clock)) {}

}  // namespace input
