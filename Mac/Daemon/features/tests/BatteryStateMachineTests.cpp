// The low-battery notice machine as a table of (state, event) -> (next state, notice), and
// its timers on a fake clock: the notice waits for a present user, then 48 hours pass
// before the next one; destroying the machine stops its timers.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Mac/Daemon/features/BatteryStateMachine.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using State = BatteryStateMachine::State;
using namespace std::chrono_literals;

struct CountingActions : BatteryStateMachineActions {
  int notices = 0;
  void onShowLowBatteryOSD() override { ++notices; }
};

class BatteryStateMachineTest : public ::testing::Test {
 protected:
  // The loop the machine's timers are handed.
  runloop::ManualRunLoop loop;
  CountingActions actions;
  double idle = 0;
  std::unique_ptr<BatteryStateMachine> machine =
      std::make_unique<BatteryStateMachine>(loop, actions, [this] { return idle; });
};

TEST_F(BatteryStateMachineTest, TransitionsFollowTheTable) {
  enum class Ev { Low, Good, Charging, Disconnected };
  struct Case {
    State from;
    Ev event;
    State to;
  } cases[] = {
      {State::BatteryOK, Ev::Low, State::LowBattery},       {State::BatteryOK, Ev::Good, State::BatteryOK},
      {State::BatteryOK, Ev::Charging, State::BatteryOK},   {State::BatteryOK, Ev::Disconnected, State::BatteryOK},
      {State::LowBattery, Ev::Low, State::LowBattery},      {State::LowBattery, Ev::Good, State::BatteryOK},
      {State::LowBattery, Ev::Charging, State::BatteryOK},  {State::LowBattery, Ev::Disconnected, State::LowBattery},
      {State::NoOSDPeriod, Ev::Low, State::NoOSDPeriod},    {State::NoOSDPeriod, Ev::Good, State::BatteryOK},
      {State::NoOSDPeriod, Ev::Charging, State::BatteryOK}, {State::NoOSDPeriod, Ev::Disconnected, State::NoOSDPeriod},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(BatteryStateMachine::stateToStr(c.from)) + " + event " +
                 std::to_string(static_cast<int>(c.event)));
    machine->changeState(c.from);
    switch (c.event) {
      case Ev::Low: machine->onLowBatteryEvent(); break;
      case Ev::Good: machine->onGoodBatteryEvent(); break;
      case Ev::Charging: machine->onChargingEvent(); break;
      case Ev::Disconnected: machine->onDisconnectedEvent(); break;
    }
    EXPECT_EQ(machine->state(), c.to);
    EXPECT_EQ(actions.notices, 0);
  }
}

TEST_F(BatteryStateMachineTest, NoticeWaitsForThePresentUserThenFortyEightHours) {
  machine->onLowBatteryEvent();
  ASSERT_EQ(machine->state(), State::LowBattery);
  idle = 2;  // away: ticks show nothing
  loop.advance(5s);
  EXPECT_EQ(actions.notices, 0);
  EXPECT_EQ(machine->state(), State::LowBattery);

  idle = 1;  // at most a second idle counts as present
  loop.advance(1s);
  EXPECT_EQ(actions.notices, 1);
  EXPECT_EQ(machine->state(), State::NoOSDPeriod);

  machine->onLowBatteryEvent();  // another low report in the period
  loop.advance(47h);
  EXPECT_EQ(actions.notices, 1);

  loop.advance(1h);  // the period ends: low battery again, the next present tick shows it
  EXPECT_EQ(machine->state(), State::LowBattery);
  loop.advance(1s);
  EXPECT_EQ(actions.notices, 2);
  EXPECT_EQ(machine->state(), State::NoOSDPeriod);

  machine->onChargingEvent();
  EXPECT_EQ(machine->state(), State::BatteryOK);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(BatteryStateMachineTest, DestroyingTheMachineStopsItsTimersWithoutDeInit) {
  machine->onLowBatteryEvent();
  EXPECT_EQ(loop.activeTimers(), 1u);
  machine.reset();
  EXPECT_EQ(loop.activeTimers(), 0u);
  loop.advance(3s);  // nothing fires into the destroyed machine
  EXPECT_EQ(actions.notices, 0);
}

TEST_F(BatteryStateMachineTest, DeInitStopsTimersAndKeepsTheState) {
  machine->onLowBatteryEvent();
  loop.advance(1s);
  ASSERT_EQ(machine->state(), State::NoOSDPeriod);
  machine->deInit();
  EXPECT_EQ(loop.activeTimers(), 0u);
  loop.advance(49h);
  EXPECT_EQ(machine->state(), State::NoOSDPeriod);
  EXPECT_EQ(actions.notices, 1);
}

}  // namespace
