/*
 * Turns the dial's raw inputs into gesture callbacks, with one current state deciding what each
 * input means. Inputs without data go through Handle and its transition table, except for a long
 * press and a release, which check for Pressing themselves; turn deltas go through RotateProgress,
 * which adds them up against the thresholds. State changes pass through SwitchState, which clears
 * the sums on entering Touching and starts the timer on entering a confirm state. If that timer
 * runs out, Alarm reports the end held back until then; an input that leaves a confirm state
 * earlier has to stop the timer first.
 */
#include "CrossPlatform/plugin_manager/src/VantorStateMachine.h"

#include <cstdlib>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using plugin_log::kUntagged;

namespace {

// Indexed by the numeric value of VantorState, so the order here must follow the enum: entry 7 is
// ConfirmEndOfRotate, for example.
constexpr const char* kStateNames[] = {
    "NoGesture",         "Touching",
    "Pressing",          "Rotating",
    "PressingAndRotating", "RotatingWaitingForPress",
    "WaitingForLift",    "ConfirmEndOfRotate",
    "ConfirmEndOfPressAndRotate", "RotatingLifted",
    "RotatingStopped",   "RotatingLiftTouch",
    "PressingAndRotatingLifted", "PressingAndRotatingStopped",
    "RotatingResumed",
};

const char* metText(bool met) { return met ? "met" : "not met"; }
const char* yesNo(bool yes) { return yes ? "yes" : "no"; }

}  // namespace

// The machine's answers to its events without data, one row a (state, event) pair that
// does something; a pair without a row leaves the machine as it is. A row whose target is
// its own state stays there without entering it again.
struct VantorStateMachine::Transition {
  VantorState from;
  Event event;
  VantorState to;
  Effect effect;
};

// Lift and stop may come in either order: Rotating goes through RotatingLifted or RotatingStopped
// and reaches ConfirmEndOfRotate both ways. The lift rows of a running turn have NoEffect because
// its touch end is reported by Alarm, after the turn's end.
const VantorStateMachine::Transition VantorStateMachine::kTransitions[] = {
    // Touch.
    {NoGesture, TouchStartEvent, Touching, TouchBegins},
    {WaitingForLift, TouchStartEvent, Touching, TouchBegins},
    {ConfirmEndOfRotate, TouchStartEvent, RotatingLiftTouch, ResumeRotateAfterConfirm},
    {ConfirmEndOfPressAndRotate, TouchStartEvent, PressingAndRotatingStopped, ResumePressTurnAfterConfirm},
    {RotatingLifted, TouchStartEvent, RotatingResumed, ResumeRotateAfterLift},
    {PressingAndRotatingLifted, TouchStartEvent, PressingAndRotating, ResumePressTurnAfterLift},
    // Lift.
    {Touching, TouchStopEvent, NoGesture, TouchEnds},
    {RotatingWaitingForPress, TouchStopEvent, NoGesture, TouchEnds},
    {WaitingForLift, TouchStopEvent, NoGesture, TouchEnds},
    {Rotating, TouchStopEvent, RotatingLifted, NoEffect},
    {RotatingResumed, TouchStopEvent, RotatingLifted, NoEffect},
    {PressingAndRotating, TouchStopEvent, PressingAndRotatingLifted, NoEffect},
    {RotatingStopped, TouchStopEvent, ConfirmEndOfRotate, NoEffect},
    {RotatingLiftTouch, TouchStopEvent, ConfirmEndOfRotate, NoEffect},
    {PressingAndRotatingStopped, TouchStopEvent, ConfirmEndOfPressAndRotate, NoEffect},
    // Press.
    {NoGesture, PressStartEvent, Pressing, NoEffect},
    {Touching, PressStartEvent, Pressing, NoEffect},
    {RotatingWaitingForPress, PressStartEvent, Pressing, NoEffect},
    {WaitingForLift, PressStartEvent, Pressing, NoEffect},
    {RotatingLiftTouch, PressStartEvent, Pressing, RotationEnds},
    {RotatingResumed, PressStartEvent, Pressing, RotationEnds},
    // The turn stopped.
    {Rotating, RotateStopEvent, RotatingStopped, NoEffect},
    {RotatingResumed, RotateStopEvent, RotatingStopped, NoEffect},
    {PressingAndRotating, RotateStopEvent, PressingAndRotatingStopped, NoEffect},
    {RotatingLifted, RotateStopEvent, ConfirmEndOfRotate, NoEffect},
    {PressingAndRotatingLifted, RotateStopEvent, ConfirmEndOfPressAndRotate, NoEffect},
    // The turn went inactive without a stop.
    {Rotating, RotateInactiveEvent, Rotating, InsertMissingStop},
    {PressingAndRotating, RotateInactiveEvent, PressingAndRotating, InsertMissingStop},
    {RotatingLifted, RotateInactiveEvent, RotatingLifted, InsertMissingStop},
    {PressingAndRotatingLifted, RotateInactiveEvent, PressingAndRotatingLifted, InsertMissingStop},
    {RotatingResumed, RotateInactiveEvent, RotatingResumed, InsertMissingStop},
    // Tap.
    {Touching, TapEvent, Touching, Tapped},
    {RotatingWaitingForPress, TapEvent, RotatingWaitingForPress, Tapped},
    {RotatingLiftTouch, TapEvent, Touching, RotationEndsInTap},
    {RotatingResumed, TapEvent, Touching, RotationEndsInTap},
};

// Takes a plain number, so a value past the table, such as 15, gives "Unknown" instead of reading
// beyond it.
const char* VantorStateMachine::VantorStateString(std::uint32_t state) {
  return state < std::size(kStateNames) ? kStateNames[state] : "Unknown";
}

VantorStateMachine::VantorStateMachine(StateMachineActions* actions, runloop::RunLoop& loop)
    : actions_(actions), loop_(loop) {
  // The member already starts as NoGesture, so this call does no more than log the starting state.
  SwitchState(NoGesture);
}

// The timer's callback holds a plain pointer to this machine, so it must be cancelled before the
// machine goes.
VantorStateMachine::~VantorStateMachine() { StopConfirmEndTimer(); }

runloop::TimePoint VantorStateMachine::now() const { return loop_.now(); }

long long VantorStateMachine::millisecondsSince(runloop::TimePoint then) const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now() - then).count();
}

// The handle is empty before the first window and after a stop or an alarm, hence the null test.
bool VantorStateMachine::confirmEndTimerRunning() const { return confirmEndTimer && confirmEndTimer->active(); }

// Sets the state and runs what belongs to entering it. Calling it for the current state would run
// the entry work again, which is why Handle skips it for rows that stay where they are.
void VantorStateMachine::SwitchState(VantorState state) {
  PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Switching to state: %s", VantorStateString(state));
  state_ = state;
  switch (state) {
    case Touching:
      // Both rotate thresholds count from here. A tap that stays in Touching does not come through
      // here, so it does not restart the time.
      touchStartTime = now();
      accumulatedSlots = 0;
      accumulatedRatchet = 0;
      break;
    case ConfirmEndOfRotate:
    case ConfirmEndOfPressAndRotate:
      PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Starting Confirm End timer (0.2s)");
      StartConfirmEndTimer();
      break;
    case NoGesture:
    case Pressing:
    case Rotating:
    case PressingAndRotating:
    case RotatingWaitingForPress:
    case WaitingForLift:
    case RotatingLifted:
    case RotatingStopped:
    case RotatingLiftTouch:
    case PressingAndRotatingLifted:
    case PressingAndRotatingStopped:
    case RotatingResumed:
      break;
  }
}

// Cancelling first keeps at most one window pending, and a new one runs its full length.
void VantorStateMachine::StartConfirmEndTimer() {
  StopConfirmEndTimer();
  confirmEndTimer = loop_.addTimer(kConfirmEndWindow, [this] { Alarm(); });
}

void VantorStateMachine::StopConfirmEndTimer() {
  if (confirmEndTimer) confirmEndTimer->cancel();
  confirmEndTimer.reset();
}

// Either condition is enough, and both comparisons are strict: a sum of 9 slots fails, 10 or -10
// passes. The sum is signed, so turning 6 forward and 6 back counts as 0, and then the time alone
// decides.
bool VantorStateMachine::RotateThresholdMet() const {
  const runloop::Duration touched = now() - touchStartTime;
  const bool duration = touched > kRotateThresholdTime;
  const bool slots = std::abs(accumulatedSlots) > kSlotThreshold;
  PLUGIN_LOG(kUntagged, 3,
             "Vantor State machine: Button was touched for %d ms before this rotate. Accumulated slots: %d. Threshold %s",
             static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(touched).count()),
             accumulatedSlots, metText(duration || slots));
  PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Duration threshold: %s / Accumulated slot threshold: %s",
             yesNo(duration), yesNo(slots));
  return duration || slots;
}

// No time condition here: a press that lasts long is reported by the device and arrives through
// PressLong.
bool VantorStateMachine::PressTurnThresholdMet() const {
  const bool slots = std::abs(accumulatedSlots) > kSlotThreshold;
  PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Accumulated slots: %d. Threshold %s", accumulatedSlots,
             metText(slots));
  PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Accumulated slot threshold: %s", yesNo(slots));
  return slots;
}

void VantorStateMachine::TouchStart() {
  PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Current state: %s", VantorStateString(state_));
  Handle(TouchStartEvent);
}

void VantorStateMachine::TouchStop() {
  // Stamped before the event is handled; the log line of a touch that resumes a gesture in the
  // confirm window measures from it.
  touchStopTime = now();
  Handle(TouchStopEvent);
}

void VantorStateMachine::PressStart() { Handle(PressStartEvent); }

void VantorStateMachine::PressLong() {
  // If movement has already started the press-and-turn, a late long report is ignored, so the
  // start is not reported twice.
  if (state_ != Pressing) return;
  PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Button press is long");
  SwitchState(PressingAndRotating);
  // No turn report triggered this start, so the slot delta is 0; the ratchet gathered while
  // pressing is still passed on.
  actions_->OnPressTurnStartStop(true, 0, accumulatedRatchet);
  accumulatedRatchet = 0;
}

void VantorStateMachine::PressStop() {
  // A release during a press-and-turn does nothing here; that gesture ends through rotate stop,
  // lift and the confirm window.
  if (state_ != Pressing) return;
  PLUGIN_LOG(kUntagged, 3, "Vantor State machine: Button was released from short press");
  actions_->OnPress();
  SwitchState(WaitingForLift);
}

void VantorStateMachine::RotateProgress(int slot, int ratchet, int /*speed*/) {
  // An empty report must not count as a turn: it would take Touching into RotatingWaitingForPress,
  // or call off a running confirm window.
  if (slot == 0 && ratchet == 0) {
    PLUGIN_LOG(kUntagged, 1, "Vantor State machine: Rotate event detected but no motion.");
    return;
  }
  switch (state_) {
    case Touching:
      // The first report after a touch only says a turn began; its deltas do not count.
      SwitchState(RotatingWaitingForPress);
      break;
    // After a press straight from Touching, slot deltas 4, 4 and 3 add up to 4, 8 and 11. The
    // third passes the threshold, and the start carries slot 3, the last delta, but the ratchet of
    // all three.
    case Pressing:
      accumulatedSlots += slot;
      accumulatedRatchet += ratchet;
      if (PressTurnThresholdMet()) {
        SwitchState(PressingAndRotating);
        actions_->OnPressTurnStartStop(true, slot, accumulatedRatchet);
        accumulatedRatchet = 0;
      }
      break;
    // With slot 2 at 60 ms and slot 2 at 110 ms after the touch, the sum is just 4, but the second
    // report meets the time threshold and starts the rotation with slot 2 and both ratchets.
    case RotatingWaitingForPress:
      accumulatedSlots += slot;
      accumulatedRatchet += ratchet;
      if (RotateThresholdMet()) {
        SwitchState(Rotating);
        actions_->OnRotateStartStop(true, slot, accumulatedRatchet);
        // The sum went out with the start; from now on each report passes its own deltas straight
        // on.
        accumulatedRatchet = 0;
      }
      break;
    case Rotating:
    // Turn reports may still come after the lift. The state stays RotatingLifted, so that the
    // coming stop leads to the confirm window.
    case RotatingLifted:
      actions_->OnRotate(slot, ratchet);
      break;
    case PressingAndRotating:
    case PressingAndRotatingLifted:
      actions_->OnPressTurn(slot, ratchet);
      break;
    // The end of this rotation has not been reported yet, so movement goes on as a plain step with
    // no second start.
    case RotatingStopped:
    case RotatingLiftTouch:
    case RotatingResumed:
      SwitchState(Rotating);
      actions_->OnRotate(slot, ratchet);
      break;
    case PressingAndRotatingStopped:
      SwitchState(PressingAndRotating);
      actions_->OnPressTurn(slot, ratchet);
      break;
    case ConfirmEndOfRotate:
      // Left running, the timer would find RotatingLifted, report the touch end and go to
      // NoGesture without ever reporting the rotation's end.
      StopConfirmEndTimer();
      SwitchState(RotatingLifted);
      // Calls itself once: the state is now RotatingLifted, whose case passes the deltas on as a
      // step.
      RotateProgress(slot, ratchet, 0);
      break;
    case ConfirmEndOfPressAndRotate:
      StopConfirmEndTimer();
      SwitchState(PressingAndRotatingLifted);
      RotateProgress(slot, ratchet, 0);
      break;
    // Without a touch, or after a short press until the next touch, turning the dial is dropped.
    case NoGesture:
    case WaitingForLift:
      break;
  }
}

void VantorStateMachine::RotateStop() { Handle(RotateStopEvent); }

void VantorStateMachine::RotateInactive() { Handle(RotateInactiveEvent); }

void VantorStateMachine::Tap() { Handle(TapEvent); }

// Finds the row for the current state and event, does the work due before the change, switches,
// then makes the callbacks. The callbacks therefore see the new state.
void VantorStateMachine::Handle(Event event) {
  const Transition* transition = nullptr;
  for (const Transition& row : kTransitions) {
    if (row.from == state_ && row.event == event) {
      transition = &row;
      break;
    }
  }
  if (!transition) return;  // the event means nothing in this state
  const Effect effect = transition->effect;
  switch (effect) {
    case ResumeRotateAfterConfirm:
      PLUGIN_LOG(kUntagged, 3,
                 "Vantor State machine: We were waiting for end timer but user touched the vantor again after %d [ms]. "
                 "Continuing with RotatingLiftTouch.",
                 static_cast<int>(millisecondsSince(touchStopTime)));
      StopConfirmEndTimer();
      break;
    case ResumePressTurnAfterConfirm:
      PLUGIN_LOG(kUntagged, 3,
                 "Vantor State machine: We were waiting for end timer but user touched the vantor again after %d [ms]. "
                 "Continuing Press & Rotate.",
                 static_cast<int>(millisecondsSince(touchStopTime)));
      StopConfirmEndTimer();
      break;
    case ResumeRotateAfterLift:
      PLUGIN_LOG(kUntagged, 3,
                 "Vantor State machine: We were waiting for rotate stop but user touched the vantor again. Continuing "
                 "Rotate.");
      break;
    case ResumePressTurnAfterLift:
      PLUGIN_LOG(kUntagged, 3,
                 "Vantor State machine: We were waiting for rotate stop but user touched the vantor again. Continuing "
                 "Press and Rotate.");
      break;
    case InsertMissingStop:
      PLUGIN_LOG(kUntagged, 1, "Firmware skipped STOP and went directly to INACTIVE. Inserting the missing STOP event.");
      // Runs Handle again with the stop event while the state is unchanged, so Rotating becomes
      // RotatingStopped and RotatingLifted enters the confirm window. The return keeps the outer
      // row from doing anything more.
      RotateStop();
      return;
    case NoEffect:
    case TouchBegins:
    case TouchEnds:
    case RotationEnds:
    case Tapped:
    case RotationEndsInTap:
      break;
  }
  if (transition->to != transition->from) SwitchState(transition->to);
  switch (effect) {
    case TouchBegins:
      actions_->OnTouch(true);
      break;
    case TouchEnds:
      actions_->OnTouch(false);
      break;
    case RotationEnds:
      // A press ends a resumed rotation at once, with no confirm window; the finger is still on
      // the dial, so no touch end is reported.
      actions_->OnRotateStartStop(false, 0, 0);
      break;
    case Tapped:
      actions_->OnTap();
      break;
    case RotationEndsInTap:
      // The rotation is closed before the tap is reported, so a listener never gets a tap inside
      // an open rotation.
      actions_->OnRotateStartStop(false, 0, 0);
      actions_->OnTap();
      break;
    case NoEffect:
    case ResumeRotateAfterConfirm:
    case ResumePressTurnAfterConfirm:
    case ResumeRotateAfterLift:
    case ResumePressTurnAfterLift:
    case InsertMissingStop:
      break;
  }
}

void VantorStateMachine::ProximityStop() {
  if (state_ == NoGesture) return;
  PLUGIN_LOG(kUntagged, 1, "Proximity lifted but vantor is still in a gesture (%d)", static_cast<int>(state_));
  PLUGIN_LOG(kUntagged, 1, "===> Going back to NoGesture state");
  if (state_ == Touching || state_ == WaitingForLift) TouchStop();
}

// Reports the end of the held gesture first and the touch end second, then returns to NoGesture.
// The callbacks still see the confirm state, as the switch comes last.
void VantorStateMachine::Alarm() {
  // The one-shot timer has fired, so its handle is dropped and confirmEndTimerRunning answers
  // false during the callbacks.
  confirmEndTimer.reset();
  if (state_ == ConfirmEndOfRotate) {
    PLUGIN_LOG(kUntagged, 3, "Vantor State machine: ConfirmEndOfRotate timer fired!");
    actions_->OnRotateStartStop(false, 0, 0);
  } else if (state_ == ConfirmEndOfPressAndRotate) {
    PLUGIN_LOG(kUntagged, 3, "Vantor State machine: ConfirmEndOfPressAndRotate timer fired!");
    actions_->OnPressTurnStartStop(false, 0, 0);
  }
  actions_->OnTouch(false);
  SwitchState(NoGesture);
}
