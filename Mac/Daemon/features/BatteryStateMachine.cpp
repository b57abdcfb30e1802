#include "Mac/Daemon/features/BatteryStateMachine.h"

#include <chrono>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "BatteryStateMachine";

runloop::Duration seconds(double value) {
  return std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(value));
}
}  // namespace

BatteryStateMachine::BatteryStateMachine(runloop::RunLoop& loop, BatteryStateMachineActions& actions,
                                         std::function<double()> idleSeconds)
    : loop_(loop),
      actions_(actions), idleSeconds_(std::move(idleSeconds)) {
  onEnter(state_);
}

BatteryStateMachine::~BatteryStateMachine() { stopTimers(); }

const char* BatteryStateMachine::stateToStr(State state) {
  switch (state) {
    case State::BatteryOK: return "batteryOKState";
    case State::LowBattery: return "lowBatteryState";
    case State::NoOSDPeriod: return "noOSDPeriodState";
  }
  return "?";
}

const char* BatteryStateMachine::eventToStr(Event event) {
  switch (event) {
    case Event::Low: return "low";
    case Event::Good: return "good";
    case Event::Charging: return "charging";
    case Event::Disconnected: return "disconnected";
    case Event::ActivityTick: return "activity tick";
    case Event::PeriodEnd: return "end of no-notice period";
  }
  return "?";
}

BatteryStateMachine::Next BatteryStateMachine::handle(Event event) {
  Next next;
  switch (state_) {
    case State::BatteryOK: next = handleBatteryOK(event); break;
    case State::LowBattery: next = handleLowBattery(event); break;
    case State::NoOSDPeriod: next = handleNoOSDPeriod(event); break;
  }
  if (next) changeState(*next);
  return next;
}

BatteryStateMachine::Next BatteryStateMachine::handleBatteryOK(Event event) {
  switch (event) {
    case Event::Low: return State::LowBattery;
    case Event::Good:
    case Event::Charging:
    case Event::Disconnected: return std::nullopt;
    case Event::ActivityTick:
    case Event::PeriodEnd: break;
  }
  corv::trace(kTag, 0, "BUG: event '%s' in state %s", eventToStr(event), stateToStr(state_));
  return std::nullopt;
}

BatteryStateMachine::Next BatteryStateMachine::handleLowBattery(Event event) {
  switch (event) {
    case Event::Low:
    case Event::Disconnected: return std::nullopt;
    case Event::Good:
    case Event::Charging: return State::BatteryOK;
    case Event::ActivityTick:
      if (idleSeconds_ && idleSeconds_() > kPresentIdleSeconds) return std::nullopt;
      actions_.onShowLowBatteryOSD();
      return State::NoOSDPeriod;
    case Event::PeriodEnd: break;
  }
  corv::trace(kTag, 0, "BUG: event '%s' in state %s", eventToStr(event), stateToStr(state_));
  return std::nullopt;
}

BatteryStateMachine::Next BatteryStateMachine::handleNoOSDPeriod(Event event) {
  switch (event) {
    case Event::Low:
    case Event::Disconnected: return std::nullopt;
    case Event::Good:
    case Event::Charging: return State::BatteryOK;
    case Event::PeriodEnd: return State::LowBattery;
    case Event::ActivityTick: break;
  }
  corv::trace(kTag, 0, "BUG: event '%s' in state %s", eventToStr(event), stateToStr(state_));
  return std::nullopt;
}

void BatteryStateMachine::changeState(State next) {
  onExit(state_);
  state_ = next;
  onEnter(state_);
  corv::trace(kTag, 3, "BatteryStateMachine::changeState(%s)", stateToStr(state_));
}

void BatteryStateMachine::onEnter(State state) {
  switch (state) {
    case State::BatteryOK: break;
    case State::LowBattery:
      if (activityTimer_ && activityTimer_->active()) break;
      activityTimer_ = loop_.addTimer(seconds(kActivityPeriodSeconds), [this] { handle(Event::ActivityTick); },
                                      seconds(kActivityPeriodSeconds));
      corv::trace(kTag, 3, "  -- activity will fire every %f seconds", kActivityPeriodSeconds);
      break;
    case State::NoOSDPeriod:
      if (periodTimer_ && periodTimer_->active()) break;
      periodTimer_ = loop_.addTimer(seconds(kNoOSDPeriodSeconds), [this] { handle(Event::PeriodEnd); });
      break;
  }
}

void BatteryStateMachine::onExit(State state) {
  switch (state) {
    case State::BatteryOK: break;
    case State::LowBattery:
      if (activityTimer_) activityTimer_->cancel();
      activityTimer_.reset();
      break;
    case State::NoOSDPeriod:
      if (periodTimer_) periodTimer_->cancel();
      periodTimer_.reset();
      break;
  }
}

void BatteryStateMachine::stopTimers() {
  onExit(State::LowBattery);
  onExit(State::NoOSDPeriod);
}

void BatteryStateMachine::deInit() { stopTimers(); }
