#pragma once
// The scroll and swipe state that all injectors of the process share: a phased scroll or
// an application swipe started through one injector is ended or arbitrated by scrolls
// through any other. The injector factory of a program holds one (QBInjectorFactory.h);
// tests make their own on a fake clock.

#include <memory>
#include <mutex>

#include "Platform/input/HysteresisSwitch.h"

namespace input {

struct InjectorSharedState {
  explicit InjectorSharedState(HysteresisSwitch::Clock clock);

  // Phased input (application swipes) is the first side, unphased scrolling the second.
  HysteresisSwitch hysteresisSwitchPhasedUnphased;
  bool phasedScrollActive = false;
  bool inInertiaPhase = false;
  bool appswipeActive = false;
  bool appswipeHorizontal = false;
  bool sentTouchData = false;
  double centerX = 0;
  double centerY = 0;

  // Held by each injector call; recursive, as a scroll may end a swipe or a phased
  // scroll through the injector's own calls.
  std::recursive_mutex mutex;
};

}  // namespace input
