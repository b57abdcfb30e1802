#pragma once
// Wheel services of a test's own whose outputs are the agent's (an injector of the running
// system each, on the process's output queue) and that hold Shift as the test says (not
// held unless it sets `shift`).

#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Mac/Daemon/features/wheel/WheelServices.h"

namespace agent_testing {

class TestWheelServices final : public WheelServices {
 public:
  WheelScrollSink newScrollOutput() override { return DesktopWheelServices::injectorScrollOutput(); }
  bool shiftHeld() override { return shift; }

  bool shift = false;
};

}  // namespace agent_testing
