#include "Mac/Daemon/buttons/AutoRepeatStateMachine.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"

namespace {
constexpr const char* kTag = "AutoRepeatStateMachine";
}

AutoRepeatStateMachine::AutoRepeatStateMachine(StateMachineActions& machineActions, std::uint32_t controlId,
                                               std::int32_t delayMilliseconds, std::int32_t repeatMilliseconds,
                                               runloop::RunLoop& loop, const SystemKeyRepeat* systemRepeat)
    : machineActions_(machineActions),
      controlId_(controlId),
      delayMilliseconds_(delayMilliseconds),
      repeatMilliseconds_(repeatMilliseconds),
      loop_(loop),
      systemRepeat_(systemRepeat) {
  enterState(State::KeyUp);
}

AutoRepeatStateMachine::~AutoRepeatStateMachine() { deInit(); }

void AutoRepeatStateMachine::deInit() {
  if (timer_) timer_->cancel();
  timer_.reset();
  state_ = State::KeyUp;
}

bool AutoRepeatStateMachine::hasTimer() const { return timer_ && timer_->active(); }

std::chrono::milliseconds AutoRepeatStateMachine::effectiveDelay() const {
  if (delayMilliseconds_ != kUseDefault) return std::chrono::milliseconds(delayMilliseconds_);
  if (systemRepeat_) {
    if (auto delay = systemRepeat_->rate().delay) return *delay;
  }
  return kDefaultDelay;
}

std::chrono::milliseconds AutoRepeatStateMachine::effectiveRepeat() const {
  if (repeatMilliseconds_ != kUseDefault) return std::chrono::milliseconds(repeatMilliseconds_);
  if (systemRepeat_) {
    if (auto interval = systemRepeat_->rate().interval) return *interval;
  }
  return kDefaultRepeat;
}

void AutoRepeatStateMachine::handleEvent(Event event) {
  State next = state_;
  switch (state_) {
    case State::KeyUp: next = handleKeyUp(event); break;
    case State::KeyDown: next = handleKeyDown(event); break;
    case State::KeyRepeating: next = handleKeyRepeating(event); break;
  }
  if (next == state_) return;
  corv::trace(kTag, 3, "control 0x%02x: %s --%s--> %s", controlId_, stateToStr(state_), eventToStr(event),
              stateToStr(next));
  exitState(state_);
  state_ = next;
  enterState(next);
}

AutoRepeatStateMachine::State AutoRepeatStateMachine::handleKeyUp(Event event) {
  switch (event) {
    case Event::KeyPressed: return State::KeyDown;
    case Event::KeyReleased:
    case Event::Disconnected: return State::KeyUp;
    case Event::DelayTimer:
    case Event::RepeatTimer: logBug(event); return State::KeyUp;
  }
  return State::KeyUp;
}

AutoRepeatStateMachine::State AutoRepeatStateMachine::handleKeyDown(Event event) {
  switch (event) {
    case Event::KeyPressed: return State::KeyDown;
    case Event::KeyReleased:
    case Event::Disconnected: return State::KeyUp;
    case Event::DelayTimer: return State::KeyRepeating;
    case Event::RepeatTimer: logBug(event); return State::KeyDown;
  }
  return State::KeyDown;
}

AutoRepeatStateMachine::State AutoRepeatStateMachine::handleKeyRepeating(Event event) {
  switch (event) {
    case Event::KeyPressed: return State::KeyRepeating;
    case Event::KeyReleased:
    case Event::Disconnected: return State::KeyUp;
    case Event::DelayTimer: logBug(event); return State::KeyRepeating;
    case Event::RepeatTimer:
      machineActions_.onKeyPressedRepeat(controlId_, true);
      return State::KeyRepeating;
  }
  return State::KeyRepeating;
}

void AutoRepeatStateMachine::enterState(State state) {
  switch (state) {
    case State::KeyUp:
      break;
    case State::KeyDown:
      if (!hasTimer()) {
        timer_ = loop_.addTimer(effectiveDelay(), [this] { handleEvent(Event::DelayTimer); });
        if (!timer_) corv::trace(kTag, 0, "  -- could not create key down timer! Now what?");
      }
      break;
    case State::KeyRepeating:
      if (!hasTimer()) {
        const auto interval = effectiveRepeat();
        timer_ = loop_.addTimer(interval, [this] { handleEvent(Event::RepeatTimer); }, interval);
        if (!timer_) corv::trace(kTag, 0, "  -- could not create key repeating timer! Now what?");
      }
      break;
  }
}

void AutoRepeatStateMachine::exitState(State state) {
  switch (state) {
    case State::KeyUp:
      break;
    case State::KeyDown:
    case State::KeyRepeating:
      if (timer_) timer_->cancel();
      timer_.reset();
      break;
  }
}

void AutoRepeatStateMachine::logBug(Event event) const {
  corv::trace(kTag, 0, "BUG: control 0x%02x: event %s is not expected in state %s", controlId_,
              eventToStr(event), stateToStr(state_));
}

const char* AutoRepeatStateMachine::stateToStr(State state) {
  switch (state) {
    case State::KeyUp: return "KeyUp";
    case State::KeyDown: return "KeyDown";
    case State::KeyRepeating: return "KeyRepeating";
  }
  return "?";
}

const char* AutoRepeatStateMachine::eventToStr(Event event) {
  switch (event) {
    case Event::KeyPressed: return "KeyPressed";
    case Event::KeyReleased: return "KeyReleased";
    case Event::Disconnected: return "Disconnected";
    case Event::DelayTimer: return "DelayTimer";
    case Event::RepeatTimer: return "RepeatTimer";
  }
  return "?";
}
