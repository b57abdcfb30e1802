#include "Platform/input/InjectorSharedState.h"

namespace input {

InjectorSharedState::InjectorSharedState(HysteresisSwitch::Clock clock)
    : hysteresisSwitchPhasedUnphased(2.0, 0.3, 4.0, std::move(clock)) {}

std::shared_ptr<InjectorSharedState> InjectorSharedState::process() {
  static const auto state = std::make_shared<InjectorSharedState>([] { return runloop::Clock::now(); });
  return state;
}

}  // namespace input
