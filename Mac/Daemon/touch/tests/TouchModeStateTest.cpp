/*
 * Plays a short script of events into a fresh QBTouchModeState for each table row, then compares
 * the state it ends in and the mode it reports. frame() and record() build the events, and play()
 * turns each into calls on the object. Only the end of a script is checked; what an earlier step
 * does is shown by a shorter row, where there is one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Mac/Daemon/touch/QBTouchModeState.h"

namespace {

using touch::QBTouchModeState;
using S = QBTouchModeState::State;

// One event: a frame (points, of which `rejected` are rejected, with `active` gestures) or a
// gesture record (id, status).
struct Event {
  // The kind decides what the numbers mean: for Frame, a is the point count and b the rejected
  // ones; for Gesture, a is the id and b the status, and active stays 0 and unread.
  enum Kind { Frame, Gesture } kind;
  int a = 0, b = 0, active = 0;
};
Event frame(int points, int rejected = 0, int active = 0) { return {Event::Frame, points, rejected, active}; }
Event record(int id, int status) { return {Event::Gesture, id, status}; }

constexpr int kStarted = 2, kOngoing = 3, kStopped = 4, kCancelled = 5, kTracking = 1;

void play(QBTouchModeState& m, const Event& e) {
  if (e.kind == Event::Frame) {
    // The points are default ones apart from the rejected flag, so the rows vary only counts and
    // flags, not positions.
    std::vector<gesture::TouchPoint> points(e.a);
    // Rejected points come first, and the second bound keeps the loop inside the vector if more
    // are rejected than exist. frame(3, 1) gives one rejected point and two others.
    for (int i = 0; i < e.b && i < e.a; ++i) points[i].rejected = true;
    // The count passed includes the rejected points: 3 for frame(3, 1).
    m.touchPointsEventFingerCount(points, e.a);
    // Sent after the points, so while a frame's points are handled the object has been told only
    // the previous frame's active count. That is why the row with a thumb and active gestures
    // needs its first frame: it delivers the 1 before the thumb arrives.
    m.activeGesturesEvent(e.active);
  } else {
    m.gestureEventGestureStatus(e.a, e.b);
  }
}

struct Case {
  const char* name;
  std::vector<Event> events;
  S state;
  // Depends on the path and not just on the final state: State1FingerMotion goes with -1 when
  // nothing changed, 20 when multi-finger motion ended and 10 when no motion ended.
  int mode;
};

TEST(TouchModeState, FollowsFramesAndGestures) {
  // Rows build on each other: frame(2, 1) alone gives multi-finger motion with mode 21, and adding
  // frame(3, 1) gives no motion with mode 20, whereas frame(3, 1) on a fresh object gives 11.
  const Case cases[] = {
      {"fresh instance has nothing to send", {}, S::State1FingerMotion, -1},
      {"resting thumb beside a finger moves with several fingers", {frame(2, 1)}, S::StateMultiFingerMotion, 21},
      {"three fingers with a thumb freeze the pointer", {frame(3, 1)}, S::StateNoPointerMotion, 11},
      {"a thumb with active gestures changes nothing", {frame(1, 0, 1), frame(2, 1, 1)}, S::State1FingerMotion, -1},
      {"three-finger drag keeps multi-finger motion without fingers",
       {record(4, kStarted), frame(0)}, S::StateMultiFingerMotion, 21},
      {"three-finger drag stopped ends multi-finger motion",
       {record(4, kStarted), record(4, kOngoing), frame(0), record(4, kStopped)}, S::State1FingerMotion, 20},
      {"multi-finger motion ends with no fingers", {frame(2, 1), frame(0)}, S::State1FingerMotion, 20},
      {"multi-finger motion ends when the thumb goes", {frame(2, 1), frame(2, 0)}, S::State1FingerMotion, 20},
      {"multi-finger motion to no motion when a third finger lands",
       {frame(2, 1), frame(3, 1)}, S::StateNoPointerMotion, 20},
      {"surface gesture during multi-finger motion freezes", {frame(2, 1), record(5, kStarted)},
       S::StateNoPointerMotion, 11},
      {"tracking tap-drag during multi-finger motion freezes", {frame(2, 1), record(3, kTracking)},
       S::StateNoPointerMotion, 11},
      {"stopped pan without thumb back to one finger", {record(5, kStarted), record(5, kStopped)},
       S::State1FingerMotion, 10},
      {"cancelled swipe with a thumb to multi-finger motion",
       {record(10, kStarted), frame(3, 1, 1), record(10, kCancelled)}, S::StateMultiFingerMotion, 21},
      {"stopped tap changes nothing in no motion", {record(5, kStarted), record(1, kStopped)},
       S::StateNoPointerMotion, 11},
      {"no motion ends without fingers", {record(6, kStarted), frame(0)}, S::State1FingerMotion, 10},
      {"no motion to multi-finger motion when fingers lift to two with a thumb",
       {frame(3, 1), frame(2, 1)}, S::StateMultiFingerMotion, 21},
      {"started zoom freezes", {record(6, kStarted)}, S::StateNoPointerMotion, 11},
      {"started tap-drag changes nothing", {record(3, kStarted)}, S::State1FingerMotion, -1},
      {"tracking tap-drag freezes", {record(3, kTracking)}, S::StateNoPointerMotion, 11},
      {"started cursor moves with several fingers", {record(2, kStarted)}, S::StateMultiFingerMotion, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each row, so no state carries over and rows can be added or reordered
    // freely.
    QBTouchModeState m;
    for (const auto& e : c.events) play(m, e);
    EXPECT_EQ(m.state(), c.state) << QBTouchModeState::stateName(m.state());
    EXPECT_EQ(m.getTouchMode(), c.mode);
  }
}

}  // namespace
