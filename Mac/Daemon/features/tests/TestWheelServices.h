#pragma once
// Wheel services of a test's own whose outputs are the agent's (a plain injector each, over
// a state of the services' own, on the process's output queue) and that hold Shift as the
// test says (not held unless it sets `shift`).

#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Mac/Daemon/features/wheel/WheelServices.h"
#include "Platform/input/QBInjectorFactory.h"

namespace agent_testing {

class TestWheelServices final : public WheelServices {
 public:
  WheelScrollSink newScrollOutput() override { return DesktopWheelServices::injectorScrollOutput(injectors_); }
  bool shiftHeld() override { return shift; }

  bool shift = false;

 private:
  const input::PlainInjectorFactory injectors_;
};

}  // namespace agent_testing
