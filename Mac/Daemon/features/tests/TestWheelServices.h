#pragma once
// Wheel services of a test's own whose outputs are the agent's (a plain injector each, over
// a state of the services' own, on the output queue the test hands, else on one that reaches
// nothing) and that hold Shift and Option as the test says (not held unless it sets `shift`,
// `option`).

#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Mac/Daemon/features/wheel/WheelServices.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"

namespace agent_testing {

class TestWheelServices final : public WheelServices {
 public:
  TestWheelServices() : injectors_(nowhere_.queue()) {}
  // The queue must outlive the services and their outputs.
  explicit TestWheelServices(input::OutputQueue& queue) : injectors_(queue) {}

  WheelScrollSink newScrollOutput() override { return DesktopWheelServices::injectorScrollOutput(injectors_); }
  bool shiftHeld() override { return shift; }
  bool optionHeld() override { return option; }

  bool shift = false;
  bool option = false;

 private:
  input::UnavailableOutput nowhere_{"a test's wheel services"};
  const input::PlainInjectorFactory injectors_;
};

}  // namespace agent_testing
