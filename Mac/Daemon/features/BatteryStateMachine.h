#pragma once
// The low-battery notice machine of a battery implementation: shows the low-battery notice
// at most once per 48 hours while the battery stays low, and only at a moment when the
// user is at the computer.
//
//            low                      tick, user present (notice)
//   BatteryOK ----> LowBattery  ------------------------------------> NoOSDPeriod
//      ^   ^   good/charging |  ^                                        |   |
//      |   +-----------------+  +------------ end of period (48 h) ------+   |
//      +-------------------------- good/charging ----------------------------+
//
// LowBattery runs a repeating 1 s activity timer; NoOSDPeriod a one-shot 48 h timer.
// Timers belong to states: entering a state starts its timer, leaving it (or destroying
// the machine) stops it. Everything runs on the main run loop.

#include <functional>
#include <optional>

#include "Platform/runloop/RunLoop.h"

class BatteryStateMachineActions {
 public:
  virtual ~BatteryStateMachineActions() = default;
  virtual void onShowLowBatteryOSD() = 0;
};

class BatteryStateMachine {
 public:
  enum class State { BatteryOK, LowBattery, NoOSDPeriod };
  enum class Event { Low, Good, Charging, Disconnected, ActivityTick, PeriodEnd };

  static constexpr double kActivityPeriodSeconds = 1.0;
  static constexpr double kNoOSDPeriodSeconds = 172800.0;
  // The user counts as present when idle for at most this long.
  static constexpr double kPresentIdleSeconds = 1.0;

  // `idleSeconds` tells how long the user has been idle; the timers run on `loop`, which
  // outlives the machine.
  BatteryStateMachine(runloop::RunLoop& loop, BatteryStateMachineActions& actions, std::function<double()> idleSeconds);
  ~BatteryStateMachine();  // stops the timers, deInit or not
  BatteryStateMachine(const BatteryStateMachine&) = delete;
  BatteryStateMachine& operator=(const BatteryStateMachine&) = delete;

  void onLowBatteryEvent() { handle(Event::Low); }
  void onGoodBatteryEvent() { handle(Event::Good); }
  void onChargingEvent() { handle(Event::Charging); }
  void onDisconnectedEvent() { handle(Event::Disconnected); }
  // Makes `next` current, leaving and entering even when it is current already.
  void changeState(State next);
  // Stops every timer; the machine stays in its state.
  void deInit();

  State state() const { return state_; }
  BatteryStateMachineActions& machineActions() { return actions_; }

  static const char* stateToStr(State state);
  static const char* eventToStr(Event event);

 private:
  // The next state for an event in each state, or none to stay.
  using Next = std::optional<State>;
  Next handle(Event event);
  Next handleBatteryOK(Event event);
  Next handleLowBattery(Event event);
  Next handleNoOSDPeriod(Event event);
  void onEnter(State state);
  void onExit(State state);
  void stopTimers();

  runloop::RunLoop& loop_;
  BatteryStateMachineActions& actions_;
  std::function<double()> idleSeconds_;
  State state_ = State::BatteryOK;
  runloop::SourceRef activityTimer_;
  runloop::SourceRef periodTimer_;
};

// The unified battery's machine is the same machine.
using BatteryStateMachine1004 = BatteryStateMachine;
using BatteryStateMachine1004Actions = BatteryStateMachineActions;
