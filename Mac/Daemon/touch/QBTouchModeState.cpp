/*
 * Turns finger frames and gesture events into one of three pointer states and the mode number that
 * goes with it. The two event handlers share the finger count, the rejected-finger flag and the
 * active-gesture count kept from earlier calls, so a transition depends on what came before as
 * well as on the current event. Each call takes at most one transition, through enter(), which
 * changes state and mode together. An event that matches no branch leaves both alone, and
 * getTouchMode() goes on returning the last mode entered.
 */
#include "Mac/Daemon/touch/QBTouchModeState.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace touch {
namespace {

constexpr const char* kTag = "Application";

// Raw gesture ids whose start takes one-finger motion to StateNoPointerMotion and whose end leads
// out of it again. The range has a gap: 7 and 10 match, 8 and 9 do not.
bool isSurfaceGesture(int g) { return g == 5 || g == 6 || g == 7 || (g >= 10 && g <= 14); }
bool isPointerGesture(int g) { return g == gesture::Gesture1FingerCursor || g == gesture::Gesture3FingerDrag; }

}  // namespace

QBTouchModeState::QBTouchModeState() {
  corv::trace(kTag, 3, "QBTouchModeState::init() touchModeState = State1FingerMotion\n");
}

const char* QBTouchModeState::stateName(State state) {
  switch (state) {
    case State1FingerMotion: return "State1FingerMotion";
    case StateNoPointerMotion: return "StateNoPointerMotion";
    case StateMultiFingerMotion: return "StateMultiFingerMotion";
  }
  // The switch has no default, so a compiler can warn when a new enumerator is left out; only a
  // value outside the enum reaches this line.
  return "unknown";
}

// The only place that changes state and mode after construction, so the two cannot drift apart.
// The trace opens a parenthesis after the event name, so each format has to supply the closing one
// and the newline.
void QBTouchModeState::enter(State state, int mode, const char* event, const char* format, ...) {
  touchModeState_ = state;
  currentTouchMode_ = mode;
  // vsnprintf cuts longer text to 255 characters and a terminator; that shortens the trace line
  // but does not affect the transition.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  corv::trace(kTag, 3, "QBTouchModeState::%s(%s", event, text);
}

void QBTouchModeState::touchPointsEventFingerCount(std::span<const gesture::TouchPoint> points, int count) {
  // The previous frame's flag and count are taken before the members are overwritten, because the
  // transitions compare both frames.
  const bool pr = bThereAreRejectedFingers_;
  const int pc = pointCount_;
  pointCount_ = count;
  bool r = false;
  // The loop stops at the shorter of count and the span, while pointCount_ keeps the count as it
  // was passed.
  for (int i = 0; i < count && i < static_cast<int>(points.size()); ++i) r = r || points[i].rejected;
  bThereAreRejectedFingers_ = r;
  // Relies on the last activeGesturesEvent(); while a gesture is active, most thumb transitions
  // below wait.
  const bool idle = numberOfActiveGestures_ == 0;
  const int c = count;
  constexpr const char* ev = "touchPointsEvent";

  switch (touchModeState_) {
    case StateMultiFingerMotion:
      // Lifting all fingers ends the state unless a three-finger drag is running. The other ways
      // out need a rejected finger in the previous frame: either it is gone now, or the count went
      // from 2 to 3 or more with it still resting, as when a second finger joins one finger and a
      // thumb.
      if (c == 0 && !bThreeFingerDragInProgress_)
        enter(State1FingerMotion, kEndMultiFingerMotion, ev, "StateMultiFingerMotion, 0 fingers) new state = State1FingerMotion\n");
      else if (!pr)
        break;
      else if (!r && idle)
        enter(State1FingerMotion, kEndMultiFingerMotion, ev,
              "StateMultiFingerMotion, no rejected fingers) new state = State1FingerMotion\n");
      else if (r && c >= 3 && pc == 2 && idle)
        enter(StateNoPointerMotion, kEndMultiFingerMotion, ev,
              "StateMultiFingerMotion, still rejected fingers, %d fingers + thumb) new state = StateNoPointerMotion\n", c - 1);
      break;
    case StateNoPointerMotion:
      // No fingers always ends the freeze, even with a gesture still counted as active. Going from
      // 3 fingers to 2 with one still rejected hands over to multi-finger motion instead.
      if (c == 0)
        enter(State1FingerMotion, kEndNoPointerMotion, ev, "StateNoPointerMotion, 0 fingers) new state = State1FingerMotion\n");
      else if ((c == 1 || c == 2) && pc >= 3 && idle && r)
        enter(StateMultiFingerMotion, kStartMultiFingerMotion, ev,
              "StateNoPointerMotion, %d => %d fingers) new state = StateMultiFingerMotion\n", pc, c);
      break;
    case State1FingerMotion:
      // A thumb that was already rejected matters only when the count rises from 2 to 3 or more. A
      // newly rejected one decides by count: 2 fingers give multi-finger motion, 3 freeze the
      // pointer. The traces print c - 1 to leave the thumb out.
      if (pr && r && c >= 3 && pc == 2 && idle)
        enter(StateNoPointerMotion, kStartNoPointerMotion, ev,
              "State1FingerMotion, still rejected fingers, %d fingers + thumb) new state = StateNoPointerMotion\n", c - 1);
      else if (!pr && r && idle && c < 3)
        enter(StateMultiFingerMotion, kStartMultiFingerMotion, ev,
              "State1FingerMotion, rejected fingers, %d fingers + thumb) new state = StateMultiFingerMotion\n", c - 1);
      else if (!pr && r && idle && c >= 3)
        enter(StateNoPointerMotion, kStartNoPointerMotion, ev,
              "State1FingerMotion, rejected fingers, %d fingers + thumb) new state = StateNoPointerMotion\n", c - 1);
      break;
  }
}

void QBTouchModeState::gestureEventGestureStatus(int g, int s) {
  // Kept across calls so that touchPointsEventFingerCount() does not take zero fingers alone as
  // the end of multi-finger motion while the drag goes on.
  if (g == gesture::Gesture3FingerDrag) {
    if (s == gesture::gestureStarted || s == gesture::gestureOngoing) bThreeFingerDragInProgress_ = true;
    if (s == gesture::gestureStopped) bThreeFingerDragInProgress_ = false;
  }
  const bool r = bThereAreRejectedFingers_;
  const bool started = s == gesture::gestureStarted;
  const bool stopped = s == gesture::gestureStopped;
  const bool ended = stopped || s == gesture::gestureCancelled;
  const bool tracking = s == kStatusTracking;
  constexpr const char* ev = "gestureEvent";

  switch (touchModeState_) {
    case StateMultiFingerMotion:
      // A stop returns to one-finger motion only when no finger is rejected; with a resting thumb
      // the state is kept. A start of id 6 or 7 matches no branch here, although it freezes the
      // pointer from State1FingerMotion.
      if (stopped && !r && g == gesture::Gesture1FingerCursor)
        enter(State1FingerMotion, kEndMultiFingerMotion, ev, "StateMultiFingerMotion, gesture stopped) new state = State1FingerMotion\n");
      else if (stopped && !r && g == gesture::Gesture3FingerDrag)
        enter(State1FingerMotion, kEndMultiFingerMotion, ev,
              "StateMultiFingerMotion, stopped Gesture3FingerDrag) new state = State1FingerMotion\n");
      else if (stopped && !r && g == gesture::GestureTapDrag)
        enter(State1FingerMotion, kEndMultiFingerMotion, ev,
              "StateMultiFingerMotion, stopped GestureTapDrag) new state = State1FingerMotion\n");
      else if (started && (g == 5 || (g >= 10 && g <= 14)))
        enter(StateNoPointerMotion, kStartNoPointerMotion, ev,
              "StateMultiFingerMotion, gesture started) new state = StateNoPointerMotion\n");
      else if (tracking && g == gesture::GestureTapDrag)
        enter(StateNoPointerMotion, kStartNoPointerMotion, ev,
              "StateMultiFingerMotion, GestureTapDrag, gesture tracking) new state = StateNoPointerMotion\n");
      else if (!stopped && !started && !tracking && numberOfActiveGestures_ == 0 && pointCount_ >= 3 && r)
        enter(StateNoPointerMotion, kStartNoPointerMotion, ev,
              "StateMultiFingerMotion, pointCount >= 3, rejected fingers): new state = StateNoPointerMotion\n");
      break;
    case StateNoPointerMotion:
      // A cancel counts like a stop here. The rejected flag picks the target: id 5 ending with a
      // thumb down gives mode 21, without one mode 10.
      if (ended && isSurfaceGesture(g) && !r)
        enter(State1FingerMotion, kEndNoPointerMotion, ev,
              "StateNoPointerMotion, stopped/cancelled) new state = State1FingerMotion\n");
      else if (ended && isSurfaceGesture(g) && r)
        enter(StateMultiFingerMotion, kStartMultiFingerMotion, ev,
              "StateNoPointerMotion, stopped/cancelled) with rejected thumb: new state = StateMultiFingerMotion\n");
      else if (started && (g == 2 || g == 3 || g == 4))
        enter(StateMultiFingerMotion, kStartMultiFingerMotion, ev,
              "StateNoPointerMotion, started Gesture3FingerDrag) with rejected thumb: new state = StateMultiFingerMotion\n");
      break;
    case State1FingerMotion:
      if (started && isSurfaceGesture(g))
        enter(StateNoPointerMotion, kStartNoPointerMotion, ev, "State1FingerMotion, started) new state = StateNoPointerMotion\n");
      else if (started && isPointerGesture(g))
        enter(StateMultiFingerMotion, kStartMultiFingerMotion, ev,
              "State1FingerMotion, started) new state = StateMultiFingerMotion\n");
      else if (tracking && g == gesture::GestureTapDrag)
        enter(StateNoPointerMotion, kStartNoPointerMotion, ev,
              "State1FingerMotion, GestureTapDrag, tracking) new state = StateNoPointerMotion\n");
      break;
  }
}

}  // namespace touch
