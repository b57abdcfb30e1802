/*
 * Turns swipe reports into touchpad swipe events posted through the injector, with one class for
 * horizontal and one for vertical movement. The horizontal class posts the first report at once,
 * then lets a repeating timer post further steps from the last report and a pool of movement not
 * yet paced out. An end report that arrives while the timer runs is only stored, and the next tick
 * stops the timer and decides between completed and cancelled. The vertical class keeps no timer:
 * a report goes straight to one event, with direction, total and velocity carried over between
 * calls.
 */
#include "Mac/Daemon/gestures/QB650xGesture_3FingerSwipes.h"

#include <cmath>

#include "Mac/Daemon/gestures/GestureLog.h"

namespace {
using gesturelog::LogLevel;
constexpr const char* kHorzTag = "QB650xGesture_3FingerHorzSwipe";
constexpr const char* kVertTag = "QB650xGesture_3FingerVertSwipe";
}  // namespace

QB650xGesture_3FingerHorzSwipe::QB650xGesture_3FingerHorzSwipe(runloop::RunLoop& loop,
                                                               const input::QBInjectorFactory& injectors, double unit,
                                                               double width, double height, double resX, double resY)
    : QB650xGesture(loop, injectors, unit, width, height, resX, resY) {}

// The timer callback captures this, so the timer must be cancelled before the object goes away.
QB650xGesture_3FingerHorzSwipe::~QB650xGesture_3FingerHorzSwipe() { stopTimer(); }

void QB650xGesture_3FingerHorzSwipe::stopTimer() {
  if (swipeTimer_) swipeTimer_->cancel();
  swipeTimer_.reset();
}

void QB650xGesture_3FingerHorzSwipe::onGestureSwipeEventEventTypeDxDyPeriodDirection(int gestureId, int eventType,
                                                                                     int dx, int dy, int period,
                                                                                     int direction) {
  gesturelog::line(LogLevel::Trace, kHorzTag,
                   "QB6500Gesture_3FingerHorzSwipe::onGestureSwipeEvent eventType=%d, dx=%d, dy=%d, period=%d [ms], "
                   "direction=%d",
                   eventType, dx, dy, period, direction);
  // Only the newest report is kept for replay by the timer. Distance between ticks is not lost
  // from the progress, because pendingSwipeX_ and pendingSwipeY_ add up below.
  nextSwipeGestureId_ = gestureId;
  nextSwipeEventType_ = eventType;
  nextSwipeDx_ = dx;
  nextSwipeDy_ = dy;
  nextSwipePeriod_ = period;
  nextSwipeDirection_ = direction;
  if (timerRunning()) {
    pendingSwipeX_ += dx / 180.0;
    pendingSwipeY_ += dy / 180.0;
    noReportsForHowManyTimerInvocations_ = 0;
    // A report wins back 15 % of the lost strength by default, so 0.3 rises to 0.405. From 0.99
    // upward it snaps to exactly 1.0, the value onTimer compares with.
    exponentialDecay_ =
        exponentialDecay_ < 0.99 ? exponentialDecay_ + increaseFactor_ * (1 - exponentialDecay_) : 1.0;
    return;
  }
  pendingSwipeX_ = dx / 180.0;
  pendingSwipeY_ = dy / 180.0;
  step(eventType, dx, dy, direction);
  // Ticks replay the stored type. Left at 1, each tick would start over and reset the progress.
  if (eventType == 1) nextSwipeEventType_ = 2;
  gesturelog::line(LogLevel::Trace, kHorzTag, "2F swiping, setting up the timer");
  noReportsForHowManyTimerInvocations_ = 0;
  exponentialDecay_ = 1.0;
  stopTimer();
  swipeTimer_ = loop_.addTimer(seconds(injectionPeriodInMs_ / 1000), [this] { onTimer(); },
                               seconds(injectionPeriodInMs_ / 1000));
}

void QB650xGesture_3FingerHorzSwipe::onTimer() {
  if (nextSwipeEventType_ != 3) {
    // The counter is tested before it is raised, so four ticks after a report keep full strength
    // and the fifth is the first to shrink. With the default factor and a replayed dx of 100, the
    // next steps add 30, 9 and 2 to accumulatedDx_. The decay does not touch the pending movement,
    // which runs down by itself.
    if (noReportsForHowManyTimerInvocations_++ >= 4) {
      if (exponentialDecay_ == 1.0) gesturelog::line(LogLevel::Trace, kHorzTag, "Starting exponential decay...");
      exponentialDecay_ *= decreaseFactor_;
    }
  } else {
    gesturelog::line(LogLevel::Trace, kHorzTag, "3F/4F swipe, invalidating the timer");
    stopTimer();
  }
  step(nextSwipeEventType_, nextSwipeDx_, nextSwipeDy_, nextSwipeDirection_);
}

// Keeps two measures of the swipe: accumulatedDx_ sums the replayed dx with decay, while progress_
// sums the paced-out share of the pending movement. The end decision and the posted progress use
// progress_.
void QB650xGesture_3FingerHorzSwipe::step(int e, int dx, int dy, int d) {
  if ((d == 3 || d == 4) && !horiz_) return;
  // Taken before this step's share is removed, so the end decision sees all movement that was
  // still waiting.
  const double p0 = 0.2 * pendingSwipeX_;
  const double sx = 0.15 * pendingSwipeX_, sy = 0.15 * pendingSwipeY_;
  pendingSwipeX_ -= sx;
  pendingSwipeY_ -= sy;
  // A report's dx counts as the amount for 16.6 ms. An injection period of 8.3 ms therefore adds
  // half of it per tick.
  double s = dx * injectionPeriodInMs_ / 16.6;
  double i = 0.2 * sx;
  double p = p0;
  if (scrollNatural_) {
    s = -s;
    i = -i;
    p = -p;
  }
  const double factor = exponentialDecay_;
  // The start's own share is posted as motion but not added to progress_.
  if (e == 1) {
    accumulatedDx_ = 0;
    progress_ = 0;
  } else {
    accumulatedDx_ += static_cast<int>(s * factor);
    progress_ += i;
  }
  // With the default bound of 20, the sum stops at 20000 either way, and zeroing s makes the
  // posted cx zero too. progress_ is not limited here.
  const double bound = gestureProgressBound_ * 1000;
  if (accumulatedDx_ > bound) {
    accumulatedDx_ = static_cast<int>(bound);
    s = 0;
  } else if (accumulatedDx_ < -bound) {
    accumulatedDx_ = static_cast<int>(-bound);
    s = 0;
  }
  // Natural scrolling reverses the amounts above, so the direction bits swap with them.
  const unsigned mask = d == 3 ? (scrollNatural_ ? 4u : 8u) : d == 4 ? (scrollNatural_ ? 8u : 4u) : 0u;
  const std::uint64_t now = nowNs();
  lastEventTimeNs_ = now;
  const double cx = s * factor / 1000;
  const double cy = dy * factor / 1000;

  const double filtered = lowPassFilterAccumulatedDx_.Filter(accumulatedDx_ / 1000.0);
  // Raises the size and restores the sign afterwards, since pow of a negative base with a
  // fractional exponent gives NaN. The result goes to the log line.
  const double curved = (filtered < 0 ? -1 : 1) * std::pow(std::fabs(filtered), progressExponent_) *
                        progressMultiplicationFactor_;
  gesturelog::line(LogLevel::Trace, kHorzTag,
                   "QB6500Gesture_3FingerHorzSwipe::scheduledGestureSwipeEvent eventType=%d, dx=%f, dy=%d, "
                   "period=%f [ms], direction=%d progress=%f",
                   e, s, dy, injectionPeriodInMs_, d, curved);

  int state = 0;
  unsigned postedMask = 0;
  switch (e) {
    case 1:
      // Drops a request left from before, so that it cannot cancel the new swipe.
      cancelationRequested_ = false;
      state = 1;
      break;
    case 2:
      state = 2;
      // Only the first move after a start carries the direction mask.
      if (previousEventType_ == 1) postedMask = mask;
      break;
    case 3: {
      lastEventTimeNs_ = 0;
      lowPassFilterAccumulatedDx_.Clear();
      // A cancel request outranks the distance travelled, and is used up here.
      if (cancelationRequested_) {
        gesturelog::line(LogLevel::Debug, kHorzTag, "3F/4F Horizontal swipe requested to cancel\n");
        cancelationRequested_ = false;
        state = 8;
        break;
      }
      // 5 * p equals the whole pending movement. Progress 0.2 with p 0.05 gives 0.45, which passes
      // the default threshold 0.3, and 0.2 also exceeds the required half, 0.15. With p at -0.05
      // the total would be -0.05; the sign differs from the progress, so it becomes 0 and the
      // swipe cancels.
      double total = progress_ + 5 * p;
      if ((total > 0) != (progress_ > 0)) total = 0;
      gesturelog::line(LogLevel::Debug, kHorzTag, "gesture end, progress=%f, pending=%f, total=%f, threshold=%f",
                       progress_, p, total, completionThreshold_);
      if (std::fabs(total) > completionThreshold_ && std::fabs(progress_) > 0.5 * completionThreshold_) {
        gesturelog::line(LogLevel::Debug, kHorzTag, "3F/4F Horizontal swipe completed");
        state = 4;
      } else {
        gesturelog::line(LogLevel::Debug, kHorzTag, "3F/4F Horizontal swipe canceled");
        state = 8;
      }
      break;
    }
    default:
      break;
  }
  (void)dx;
  // A larger swipeFactor_ shrinks the posted motion and progress, but not the completion decision,
  // which uses unscaled values.
  const double k = unitInches_ / (0.6 * widthInches_ * swipeFactor());
  if (navSwipe_) {
    injector_->InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
        29, 16, 0, now, now, {}, 0, state, postedMask, 1, i * k, 0.2 * sy * k, progress_ * k, i * k, 0.2 * sy * k, cx,
        cy);
  } else {
    injector_->InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
        30, 23, 0, now, now, {}, 0, state, postedMask, 1, i * k, 0.2 * sy * k, progress_ * k, i * k, 0.2 * sy * k, cx,
        cy);
  }
  previousEventType_ = e;
}

void QB650xGesture_3FingerHorzSwipe::stopPendingGesture() {
  gesturelog::line(LogLevel::Trace, kHorzTag, "[QB650xGesture_3FingerHorzSwipe stopPendingGesture]");
  if (timerRunning()) {
    gesturelog::line(LogLevel::Trace, kHorzTag,
                     "QB6500Gesture_3FingerHorzSwipe::stopPendingGesture, killing existing timer!");
  }
  stopTimer();
  // The request must be set before the step, so that the end is posted as 8 whatever the distance.
  // Storing type 3 keeps a second call from posting another end.
  if (nextSwipeEventType_ == 2) {
    cancelationRequested_ = true;
    gesturelog::line(LogLevel::Trace, kHorzTag,
                     "QB6500Gesture_3FingerHorzSwipe::stopPendingGesture, stopping swipe in progress.");
    nextSwipeEventType_ = 3;
    step(3, 0, 0, nextSwipeDirection_);
  }
}

QB650xGesture_3FingerVertSwipe::QB650xGesture_3FingerVertSwipe(runloop::RunLoop& loop,
                                                               const input::QBInjectorFactory& injectors, double unit,
                                                               double width, double height, double resX, double resY)
    : QB650xGesture(loop, injectors, unit, width, height, resX, resY) {}

void QB650xGesture_3FingerVertSwipe::onGestureSwipeEventEventTypeDxDyPeriodDirection(int gestureId, int e, int dx,
                                                                                     int dy, int period, int d) {
  if ((d == 1 || d == 2) && !enable_) return;
  int state;
  switch (e) {
    case 1:
      accumulatedDy_ = 0;
      // Starting at the far end of the -2 to 2 range means a reversal needs four net reports the
      // other way, whatever their size. This keeps a brief wobble from flipping the direction.
      if (d == 2) {
        currentDirectionAccumulator_ = -2;
        currentDirection_ = 2;
      } else if (d == 1) {
        currentDirectionAccumulator_ = 2;
        currentDirection_ = 1;
      }
      state = 1;
      break;
    // Unlike the horizontal swipe, an end is posted as 4 without a distance test.
    case 3: state = 4; break;
    case 2: state = 2; break;
    default: state = 0; break;
  }
  if (e != 1) accumulatedDy_ += dy;
  currentEventType_ = e;
  currentGestureId_ = gestureId;

  bool flip = false;
  if (dy > 0 && currentDirectionAccumulator_ < 2) ++currentDirectionAccumulator_;
  if (dy < 0 && currentDirectionAccumulator_ > -2) --currentDirectionAccumulator_;
  if (currentDirection_ == 2 && currentDirectionAccumulator_ == 2) {
    currentDirection_ = 1;
    flip = true;
    gesturelog::line(LogLevel::Trace, kVertTag, "3F/4F vertical swipe, changing to up direction");
  } else if (currentDirection_ == 1 && currentDirectionAccumulator_ == -2) {
    currentDirection_ = 2;
    flip = true;
    gesturelog::line(LogLevel::Trace, kVertTag, "3F/4F vertical swipe, changing to down direction");
  }
  // The desktop of this system counts as the newer kind: the mask on a flip and on the
  // first progress event, vertical amounts negated.
  const double sign = -1;
  // The mask goes out on a reversal and on the first move after a start; other events carry 0.
  const bool emit = flip || (e == 2 && previousGenState_ == 1);
  const unsigned mask = !emit ? 0u : currentDirection_ == 1 ? 1u : currentDirection_ == 2 ? 2u : 0u;
  gesturelog::line(LogLevel::Trace, kVertTag,
                   "QB6500Gesture_3FingerVertSwipe::onGestureSwipeEvent eventType=%d, dx=%d, dy=%d, period=%d [ms], "
                   "direction=%d, accumulatedDy=%d, curDir=%d",
                   e, dx, dy, period, d, accumulatedDy_, currentDirection_);
  if (e == 1) {
    gesturelog::line(LogLevel::Trace, kVertTag, "ModifyCombined missionControl: %d appExpose: %d", missionControl_,
                     appExpose_);
  }
  const double ax = dx / 1000.0, ay = dy / 1000.0;
  // A zero period would divide by zero, so the previous velocity stays in place.
  if (period != 0) {
    velocityX_ = ax / period;
    velocityY_ = ay / period;
  }
  const double k = unitInches_ / (0.6 * widthInches_);
  const std::uint64_t now = nowNs();
  // The progress is negated twice and keeps the sign of the sum, while the step is negated once. A
  // first move with dy 500 posts progress 0.5 * k and a vertical step of -0.5 * k.
  injector_->InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
      30, 23, 0, now, now, {}, 0, state, mask, 2, ax * k, ay * sign * k, (accumulatedDy_ / -1000.0) * sign * k,
      velocityX_ * k, velocityY_ * k, ax, ay);
  previousGenState_ = state;
}

void QB650xGesture_3FingerVertSwipe::stopPendingGesture() {
  // Only a start or a move leaves a swipe open. The end sent below stores type 3, so a repeated
  // stop does nothing.
  if (currentEventType_ != 1 && currentEventType_ != 2) return;
  gesturelog::line(LogLevel::Trace, kVertTag,
                   "QB6500Gesture_3FingerVertSWipe::stopPendingGesture, stopping pending 3F/4F vertical swipe");
  // The non-zero period matters: with zero movement it brings both velocities to 0, where a period
  // of 0 would post the old ones again.
  onGestureSwipeEventEventTypeDxDyPeriodDirection(currentGestureId_, 3, 0, 0, 11, currentDirection_);
}
