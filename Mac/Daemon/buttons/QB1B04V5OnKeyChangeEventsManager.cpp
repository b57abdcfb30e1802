/*
 * Turns each report of held controls into press, release and closing calls on the delegate, and
 * holds back the press of a control that works with the wheel. Such a control has an entry in
 * pendingPresses_, moved on by reports, wheel movement and a timer; its state at release decides
 * whether the task still runs. Wheel travel gathers in two counters that the next release sends
 * off as one record.
 */
#include "Mac/Daemon/buttons/QB1B04V5OnKeyChangeEventsManager.h"

#include <algorithm>
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QB1B04V5OnKeyChangeEventsManager";
}

QB1B04V5OnKeyChangeEventsManager::QB1B04V5OnKeyChangeEventsManager(QB1B04V5OnKeyChangeEventsManagerProtocol* delegate,
                                                                   runloop::RunLoop& loop)
    : delegate_(delegate), loop_(loop) {}

QB1B04V5OnKeyChangeEventsManager::~QB1B04V5OnKeyChangeEventsManager() { reset(); }

// The timer callbacks capture this, so they are cancelled before the entries go; the destructor
// relies on it. No task runs for a dropped press.
void QB1B04V5OnKeyChangeEventsManager::reset() {
  for (auto& [controlId, pending] : pendingPresses_) {
    if (pending.timer) pending.timer->cancel();
  }
  pendingPresses_.clear();
}

bool QB1B04V5OnKeyChangeEventsManager::holdsPressBack(std::uint32_t controlId) {
  return delegate_->isControlIDHasRawWheel(controlId) && delegate_->isRawWheelTaskIDForControlID(controlId);
}

void QB1B04V5OnKeyChangeEventsManager::onKeyChange(const ControlIds& report) {
  if (!delegate_) return;
  // A control that stays down passes here on every report; telling a new press from a held one is
  // left to the delegate and to the pending state.
  for (std::uint32_t id : report) {
    if (id == 0) continue;
    if (!holdsPressBack(id)) {
      delegate_->onKeyChangePressButtonHandler(id);
      continue;
    }
    if (delegate_->isScrollForControlID(id)) delegate_->onKeyChangePressButtonHandler(id);
    wheelUseStart_ = loop_.now();
    handlePressEvent(id, PressEvent::Press);
  }

  // Read before onKeyChangeHandlerEnd, which hands over the new set. With 5 and 7 held before and
  // {7, 0} reported now, 5 is the released one.
  const ControlIds previous = delegate_->lastKeyChangeControlIds();
  for (std::uint32_t id : previous) {
    if (id == 0 || std::find(report.begin(), report.end(), id) != report.end()) continue;
    // Comes before the holdsPressBack test, so an ordinary control's release closes the wheel use
    // too. Two controls vanishing in one report still send one record, since the first call clears
    // wheelUsed_.
    if (wheelUsed_) endWheelUse();
    if (!holdsPressBack(id)) continue;
    const bool runDeferredPress = handlePressEvent(id, PressEvent::Release);
    // A scrolling task ran on the press already.
    if (runDeferredPress && !delegate_->isScrollForControlID(id)) delegate_->onKeyChangeReleaseButtonHandler(id);
  }
  delegate_->onKeyChangeHandlerEnd(ControlIds(report));
}

void QB1B04V5OnKeyChangeEventsManager::onRawWheel(bool highResolution, unsigned period, std::int32_t dy) {
  // handlePressEvent can erase from the map, so the ids are copied before it is called.
  std::vector<std::uint32_t> pending;
  for (const auto& [controlId, press] : pendingPresses_) pending.push_back(controlId);
  for (std::uint32_t controlId : pending) handlePressEvent(controlId, PressEvent::WheelMoved);
  if (!delegate_) return;
  // A held horizontal-scroll task stops as soon as the wheel turns: every held control
  // is released.
  for (std::uint32_t controlId : pending) {
    if (delegate_->isScrollForControlID(controlId)) {
      delegate_->onKeyChangeHandlerEnd(ControlIds(pendingPresses_.size(), 0));
    }
  }
  wheelUsed_ = true;
  if (dy >= 0) {
    positiveMileage_ += static_cast<std::uint32_t>(dy);
  } else {
    // Widened before the negation: -2147483648 has no positive counterpart in 32 signed bits,
    // while 2147483648 fits the unsigned counter. A dy of -3 adds 3.
    negativeMileage_ += static_cast<std::uint32_t>(-static_cast<std::int64_t>(dy));
  }
  delegate_->onRawWheelPeriodDy(highResolution, period, dy);
}

void QB1B04V5OnKeyChangeEventsManager::endWheelUse() {
  const double seconds = std::chrono::duration<double>(loop_.now() - wheelUseStart_).count();
  QB1B04V5OnKeyChangeEventsManagerProtocol::RawWheelUsage usage;
  usage.positiveRotation = positiveMileage_;
  usage.negativeRotation = negativeMileage_;
  // Whole seconds, with halves rounded up: 2.4 s gives 2 and 2.5 s gives 3.
  usage.usageDurationSeconds = static_cast<std::int64_t>(std::llround(std::fabs(seconds)));
  delegate_->sendRawWheelUsageAnalytics(usage);
  wheelUsed_ = false;
  positiveMileage_ = 0;
  negativeMileage_ = 0;
}

// Finds the control's entry or creates one in state None, applies the event, then drops the entry
// if it is still None or the event was a release. So only PendingShort and PendingLong outlive a
// call. True comes back for a release from PendingShort or without an entry.
bool QB1B04V5OnKeyChangeEventsManager::handlePressEvent(std::uint32_t controlId, PressEvent event) {
  PendingPress& pending = pendingPresses_[controlId];
  const PressState before = pending.state;
  bool runDeferredPress = false;
  switch (pending.state) {
    case PressState::None:
      switch (event) {
        case PressEvent::Press:
          pending.state = PressState::PendingShort;
          pending.timer = loop_.addTimer(kLongPress, [this, controlId] {
            // Without this test a late timer would create an empty entry through operator[] in
            // handlePressEvent.
            if (pendingPresses_.contains(controlId)) handlePressEvent(controlId, PressEvent::LongPressTimer);
          });
          break;
        case PressEvent::Release:
          runDeferredPress = true;  // a release without a recorded press runs the task
          break;
        case PressEvent::LongPressTimer:
        case PressEvent::WheelMoved:
          corv::trace(kTag, 0, "BUG: control 0x%02x: event %s is not expected in state %s", controlId,
                      eventToStr(event), stateToStr(pending.state));
          break;
      }
      break;
    case PressState::PendingShort:
      switch (event) {
        case PressEvent::Press: break;  // still held: one record, one timer
        case PressEvent::LongPressTimer:
        case PressEvent::WheelMoved: pending.state = PressState::PendingLong; break;
        case PressEvent::Release: runDeferredPress = true; break;
      }
      break;
    case PressState::PendingLong:
      switch (event) {
        case PressEvent::Press:
        case PressEvent::LongPressTimer:
        case PressEvent::WheelMoved:
        case PressEvent::Release: break;
      }
      break;
  }
  if (event == PressEvent::Release || pending.state == PressState::None) {
    if (pending.timer) pending.timer->cancel();
    // The reference pending dangles after this erase, so the trace below looks the control up
    // again.
    pendingPresses_.erase(controlId);
  } else if (pending.state == PressState::PendingLong && pending.timer) {
    pending.timer->cancel();
    pending.timer.reset();
  }
  if (before != PressState::None || event == PressEvent::Press) {
    corv::trace(kTag, 3, "control 0x%02x: %s --%s--> %s", controlId, stateToStr(before), eventToStr(event),
                stateToStr(pendingPresses_.contains(controlId) ? pendingPresses_[controlId].state : PressState::None));
  }
  return runDeferredPress;
}

QB1B04V5OnKeyChangeEventsManager::PressState QB1B04V5OnKeyChangeEventsManager::pressState(
    std::uint32_t controlId) const {
  auto found = pendingPresses_.find(controlId);
  return found == pendingPresses_.end() ? PressState::None : found->second.state;
}

const char* QB1B04V5OnKeyChangeEventsManager::stateToStr(PressState state) {
  switch (state) {
    case PressState::None: return "None";
    case PressState::PendingShort: return "PendingShort";
    case PressState::PendingLong: return "PendingLong";
  }
  return "?";
}

const char* QB1B04V5OnKeyChangeEventsManager::eventToStr(PressEvent event) {
  switch (event) {
    case PressEvent::Press: return "Press";
    case PressEvent::LongPressTimer: return "LongPressTimer";
    case PressEvent::WheelMoved: return "WheelMoved";
    case PressEvent::Release: return "Release";
  }
  return "?";
}
