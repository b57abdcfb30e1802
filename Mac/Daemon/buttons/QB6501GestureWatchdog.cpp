/*
 * Passes gesture events on to target_ and supplies the ends, and after a timeout the start, that
 * the device did not send. record_ keeps the last device event forwarded, from which a missing end
 * is built; lastMovement_ keeps the time of the last activity, which a one-second timer compares
 * with the limit. With a null target, events are dropped before any timer is started.
 */
#include "Mac/Daemon/buttons/QB6501GestureWatchdog.h"

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QB6501FeatureImplementation";
}

QB6501GestureWatchdog::QB6501GestureWatchdog(QB6501GestureEventsProtocol* target, runloop::RunLoop& loop)
    : target_(target), loop_(loop) {}

QB6501GestureWatchdog::~QB6501GestureWatchdog() { stopTimer(); }

// Derived from timer_ and timedOut_, so there is no separate state to keep in step.
QB6501GestureWatchdog::State QB6501GestureWatchdog::state() const {
  if (timer_) return State::Watching;
  return timedOut_ ? State::TimedOut : State::Idle;
}

void QB6501GestureWatchdog::onGestureDxDy(unsigned gestureIndex, unsigned gestureId, int eventType, unsigned period,
                                          int dx, int dy, int dist, int angle) {
  if (!target_) return;
  switch (eventType) {
    case kEnd:
      stopTimer();
      break;
    case kProgress:
      if (timedOut_) {
        corv::trace(kTag, 3,
                    "QB6501GestureEventsListener::onGestureDxDy() gesture continuing, but last gesture timed out and "
                    "was stopped. Restarting gesture...");
        // The target has already been sent an end, so it needs a start before this progress, which
        // is forwarded below as usual: it sees start, then progress.
        target_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(gestureIndex, gestureId, kStart, period, dx, dy,
                                                                 dist, angle);
        timedOut_ = false;
        startTimer();
      }
      lastMovement_ = loop_.now();
      break;
    case kStart:
      if (timer_ && !timedOut_) {
        stopTimer();
        if (record_.gestureId == gestureId) {
          corv::trace(kTag, 3,
                      "QB6501GestureEventsListener::onGestureDxDy() - a new gesture (%u) has started, and the previous "
                      "same gesture was never completed. Continuing the gesture.",
                      gestureId);
          lastMovement_ = loop_.now();
          startTimer();
          return;
        }
        corv::trace(kTag, 3,
                    "QB6501GestureEventsListener::onGestureDxDy() - a new gesture (%u) has started, different from the "
                    "previous (%u) gesture. Ending previous gesture and starting new one.",
                    gestureId, record_.gestureId);
        // Must run before record_ is overwritten below, since the end is built from it. With
        // gesture 4 recorded and 6 starting, the target gets the end of 4, then the start of 6.
        sendEndOfRecordedGesture();
      } else {
        corv::trace(kTag, 3,
                    "QB6501GestureEventsListener::onGestureDxDy() starting new gesture. No gesture activity timer "
                    "running now.");
      }
      timedOut_ = false;
      lastMovement_ = loop_.now();
      startTimer();
      break;
    default:
      break;  // recorded and forwarded, the timer untouched
  }
  record_ = Record{gestureIndex, gestureId, eventType, period, dx, dy, dist, angle};
  target_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(gestureIndex, gestureId, eventType, period, dx, dy, dist,
                                                           angle);
}

// With the timer gone, the next start is forwarded as a new gesture even if it has the recorded
// id.
void QB6501GestureWatchdog::cancelGestureActivityTimer() { stopTimer(); }

void QB6501GestureWatchdog::startTimer() {
  stopTimer();
  corv::trace(kTag, 3, "    -- starting gesture activity timer, once a second");
  timer_ = loop_.addTimer(kCheckInterval, [this] { onTimerEvent(); });
}

void QB6501GestureWatchdog::stopTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

void QB6501GestureWatchdog::onTimerEvent() {
  timer_.reset();  // a one-shot timer: fired
  // Movement only updates lastMovement_, so the cut comes at the first check past the limit. With
  // the last movement at 0.4 s and checks on whole seconds, the one at 30 s sees 29.6 and waits;
  // the one at 31 s sees 30.6 and ends the gesture.
  if (loop_.now() - lastMovement_ > kGestureTimeout) {
    corv::trace(kTag, 3, "QB6501GestureEventsListener::onTimerEvent gesture id: %u did not complete. Force terminating it.",
                record_.gestureId);
    if (target_) {
      target_->requestCancelWithGestureIndex(record_.gestureIndex);
      sendEndOfRecordedGesture();
    }
    timedOut_ = true;
    return;
  }
  corv::trace(kTag, 3, "QB6501GestureEventsListener::onTimerEvent - no new gesture event... waiting until timeout period.");
  timer_ = loop_.addTimer(kCheckInterval, [this] { onTimerEvent(); });
}

// Needs a non-null target_; both callers make sure of it.
void QB6501GestureWatchdog::sendEndOfRecordedGesture() {
  target_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(record_.gestureIndex, record_.gestureId, kEnd,
                                                           record_.period, 0, 0, 0, 0);
}
