#pragma once
// Wheel services of a test's own whose outputs are the agent's (a plain injector each, over
// a state of the services' own, on the output queue the test hands, else on one that reaches
// nothing), that hold Shift and Option as the test says (not held unless it sets `shift`,
// `option`) and time the handlers by the clock the test names (else one of their own that
// stands still unless the test moves it).

#include "Mac/Daemon/features/tests/ManualWheelClock.h"
#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"
#include "Mac/Daemon/features/wheel/WheelServices.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"

namespace agent_testing {

class TestWheelServices final : public WheelServices {
 public:
  TestWheelServices() : injectors_(nowhere_.queue()) {}
  // What the test hands must outlive the services and their outputs.
  explicit TestWheelServices(input::OutputQueue& queue) : injectors_(queue) {}
  explicit TestWheelServices(const QBWheelClock& clock) : injectors_(nowhere_.queue()), clock_(&clock) {}
  TestWheelServices(input::OutputQueue& queue, const QBWheelClock& clock) : injectors_(queue), clock_(&clock) {}
  TestWheelServices(const TestWheelServices&) = delete;
  TestWheelServices& operator=(const TestWheelServices&) = delete;

  WheelScrollSink newScrollOutput() override { return DesktopWheelServices::injectorScrollOutput(injectors_); }
  bool shiftHeld() override { return shift; }
  bool optionHeld() override { return option; }
  const QBWheelClock& clock() const override { return *clock_; }

  bool shift = false;
  bool option = false;
  ManualWheelClock ownClock;

 private:
  input::UnavailableOutput nowhere_{"a test's wheel services"};
  const input::PlainInjectorFactory injectors_;
  const QBWheelClock* clock_ = &ownClock;
};

}  // namespace agent_testing
