/*
 * Spreads scroll reports into evenly paced scroll and swipe events, and adds inertia after the
 * end. Reports add to a pending distance; the first is posted at once and starts a repeating
 * timer, whose ticks let step() post a part of what is pending. At the end that timer stops, and
 * step() may start a chain of one-shot callbacks that post fading inertia until it runs out or
 * StopWheelInertia() ends it. Event type 1 is a start, 2 movement and 3 the end.
 */
#include "Mac/Daemon/gestures/QB650xGesture_2FingerScroll.h"

#include <algorithm>
#include <cmath>

#include "Mac/Daemon/gestures/GestureLog.h"

namespace {

constexpr const char* kTag = "QB650xGesture_2FingerScroll";
using gesturelog::LogLevel;
constexpr double kPacingPeriodSeconds = 0.0166;
constexpr std::uint64_t kInertiaPeriodNs = 12000000;

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

}  // namespace

QB650xGesture_2FingerScroll::QB650xGesture_2FingerScroll(runloop::RunLoop& loop,
                                                         const input::QBInjectorFactory& injectors, double unit,
                                                         double width, double height, double resX, double resY)
    : QB650xGesture(loop, injectors, unit, width, height, resX, resY) {}

// The callbacks of both kinds of timer hold this, so none may fire after destruction.
QB650xGesture_2FingerScroll::~QB650xGesture_2FingerScroll() {
  stopTimer();
  for (auto& callback : inertiaCallbacks_) {
    if (callback) callback->cancel();
  }
}

void QB650xGesture_2FingerScroll::setNaturalScroll(bool natural) {
  gesturelog::line(LogLevel::Debug, kTag, "QB650xGesture_2FingerScroll::setNaturalScroll natural=%d", natural);
  naturalScrolling_ = natural;
}

void QB650xGesture_2FingerScroll::setHorizontalNaturalScroll(bool natural) {
  gesturelog::line(LogLevel::Debug, kTag, "QB650xGesture_2FingerScroll::setHorizontalNaturalScroll natural=%d",
                   natural);
  horizontalNaturalScrolling_ = natural;
}

void QB650xGesture_2FingerScroll::onGestureScrollEventEventTypeDxDyPeriod(int gestureId, int eventType, int dx,
                                                                          int dy, int period) {
  nextScrollGestureId_ = gestureId;
  nextScrollEventType_ = eventType;
  nextScrollDx_ = dx;
  nextScrollDy_ = dy;
  nextScrollPeriod_ = period;
  if (timerRunning()) {
    pendingSwipeX_ += dx / 180.0;
    pendingSwipeY_ += dy / 180.0;
    noReportsForHowManyTimerInvocations_ = 0;
    // Undoes the idle decay step by step as reports return: 0.5 becomes 0.65, and from 0.99 on it
    // snaps to exactly 1.
    exponentialDecay_ = exponentialDecay_ < 0.99 ? exponentialDecay_ + (1 - exponentialDecay_) * 0.3 : 1.0;
    return;
  }
  pendingSwipeX_ = dx / 180.0;
  pendingSwipeY_ = dy / 180.0;
  step(eventType);
  // Later ticks have to count as movement, since a repeated start would reset the velocities and
  // the distance.
  if (eventType == 1) nextScrollEventType_ = 2;
  noReportsForHowManyTimerInvocations_ = 0;
  exponentialDecay_ = 1.0;
  gesturelog::line(LogLevel::Trace, kTag, "2F scrolling, setting up the timer");
  startTimer();
}

void QB650xGesture_2FingerScroll::startTimer() {
  stopTimer();
  scrollTimer_ = loop_.addTimer(seconds(kPacingPeriodSeconds), [this] { onTimer(); }, seconds(kPacingPeriodSeconds));
  if (!scrollTimer_) {
    gesturelog::line(LogLevel::Error, kTag,
                     "QB6500Gesture_2FingerScroll::onGestureScrollEvent() - could not create scrolling timer!");
  }
}

void QB650xGesture_2FingerScroll::stopTimer() {
  if (scrollTimer_) scrollTimer_->cancel();
  scrollTimer_.reset();
}

bool QB650xGesture_2FingerScroll::movementLeftToPace() const {
  // What step() would post of it: half of its 30 %, in report units.
  const auto posted = [](double pending) { return static_cast<int>(0.5 * 0.3 * pending * 180) != 0; };
  return posted(pendingSwipeX_) || posted(pendingSwipeY_);
}

void QB650xGesture_2FingerScroll::onTimer() {
  if (nextScrollEventType_ != 3) {
    ++noReportsForHowManyTimerInvocations_;
    // Once enough ticks pass without a report, each further tick multiplies the factor by 0.15: 1,
    // 0.15, 0.0225. Scrolling so fades out even if no end arrives.
    if (noReportsForHowManyTimerInvocations_ >= numberTimerInvocationsToStartDecay_) {
      if (exponentialDecay_ == 1.0) gesturelog::line(LogLevel::Trace, kTag, "Starting exponential decay...");
      exponentialDecay_ *= 0.15;
    }
  } else if (paceOutBeforeEnd_ && movementLeftToPace()) {
    // The movement reported before the end is paced out first: an end that comes right
    // behind a report (a short turn, or reports read together) would otherwise drop it.
    step(2);
    // The timer runs on and the end stays in nextScrollEventType_. Each tick leaves 70 % pending,
    // so 180 units take 10 ticks before the end goes out.
    return;
  } else {
    gesturelog::line(LogLevel::Trace, kTag, "2F scrolling, invalidating the timer");
    stopTimer();
  }
  step(nextScrollEventType_);
}

// Damps slow diagonal movement. o is 1 along an axis and 0 on the diagonal; w grows with speed,
// from near 0 to about 0.97. Movement along an axis keeps factor 1, and an exact diagonal at speed
// 0.5 gets 0.5.
double QB650xGesture_2FingerScroll::multiplierBasedOnOrthagonalityAndSpeedWithXY(double x, double y) {
  const double s = std::sqrt(x * x + y * y);
  if (s == 0) return 0;
  const double o = std::fabs(std::fabs(x) - std::fabs(y)) / s;
  const double w = std::atan((2.0 - 1.0 / s) * 6.14205039) / 3.1415927 + 0.5;
  return (1 - w) * o + w;
}

// Interpolates the gain linearly between the table's speeds and keeps the last gain from 100 up.
// scrollSpeed_ scales only the part above 1, so at 0 the gain is 1. With scrollSpeed_ 1, a
// smoothed speed of 0.15 lies halfway between 4 and 8 and gives 6. The smoothed speed must not be
// negative.
double QB650xGesture_2FingerScroll::screenIPSFromFingerIPSSmoothed(double value, double smoothed) const {
  static constexpr double kSpeeds[] = {0, 0.3, 20, 100};
  static constexpr double kGains[] = {4, 8, 30, 4};
  auto gainAt = [this](int i) { return (kGains[i] - 1) * scrollSpeed_ + 1; };
  double gain = gainAt(3);
  if (smoothed < kSpeeds[3]) {
    for (int i = 0; i < 3; ++i) {
      if (smoothed < kSpeeds[i + 1]) {
        const double t = (smoothed - kSpeeds[i]) / (kSpeeds[i + 1] - kSpeeds[i]);
        gain = gainAt(i) + (gainAt(i + 1) - gainAt(i)) * t;
        break;
      }
    }
  }
  return gain * value;
}

void QB650xGesture_2FingerScroll::step(int e) {
  // Takes 30 % of the pending distance and posts half of that. A pending 1.0 gives 0.15, or 27
  // report units, and leaves 0.7 for later ticks.
  const double sx0 = 0.3 * pendingSwipeX_, sy0 = 0.3 * pendingSwipeY_;
  pendingSwipeX_ -= sx0;
  pendingSwipeY_ -= sy0;
  const double hx = 0.5 * sx0, hy = 0.5 * sy0;

  const int ix = static_cast<int>(hx * 180), iy = static_cast<int>(hy * 180);
  double dxs = speedMultiplier * ix;
  double dys = iy;
  double swipeX = hx, swipeY = hy;
  // The direction is applied here, not when reports arrive, so a changed setting also covers
  // movement still pending.
  if (horizontalNaturalScrolling_) {
    dxs = -dxs;
    swipeX = -hx;
  }
  if (naturalScrolling_) {
    dys = -dys;
    swipeY = -hy;
  }
  int periodCount;
  if (e == 3) {
    // The end repeats the last movement, sign included, so inertia starts from that speed and not
    // from the small remainder still pending.
    dxs = lastDx_;
    dys = lastDy_;
    periodCount = lastPeriod_;
    gesturelog::line(LogLevel::Trace, kTag, "Finishing scrolling with dx: %d, dy: %d, period: %d", lastDx_, lastDy_,
                     lastPeriod_);
  } else {
    lastDx_ = static_cast<int>(dxs);
    lastDy_ = static_cast<int>(dys);
    lastPeriod_ = 3;
    periodCount = 3;
  }

  const double f = exponentialDecay_;
  const double ax = dxs * f / resX_ / std::max(widthInches_, heightInches_);
  const double ay = dys * f / resY_ / widthInches_;
  const double t = microsecondsPerPeriod_ * periodCount / 1e6;
  double vx = t != 0 ? ax / t : 0;
  double vy = t != 0 ? ay / t : 0;

  const std::uint64_t advance = static_cast<std::uint64_t>(periodCount) * microsecondsPerPeriod_ * 1000;
  // Only a start reads the clock. Later timestamps advance by the nominal period, so timer jitter
  // doesn't distort the speed seen by the receiver.
  if (e == 1) {
    lastGestureEventInNanoseconds_ = nowNs();
  } else {
    lastGestureEventInNanoseconds_ += advance;
  }
  const std::uint64_t timestamp = lastGestureEventInNanoseconds_;

  // The swipe is posted on each step, even when the scroll below is held back, and without the
  // idle decay.
  injector_->InjectAppSwipeWithActiontimeEndDeliberateEndHorizontalDxDyXInchesYInches(
      timestamp, e == 3, e == 3, std::fabs(hx) > std::fabs(hy), 2000 * swipeX, 2000 * swipeY, swipeX, swipeY);

  double v;
  if (e == 1) {
    scrollVelocityX_ = scrollVelocityY_ = 0;
    scrollVelocityXSmoothedForAccel_ = scrollVelocityYSmoothedForAccel_ = 0;
    // Inertia still running finds no velocity at its next callback, which then posts its closing
    // phase and requests no other.
    wheelInertiaX_ = wheelInertiaY_ = 0;
    wheelVerticalDistance_ = 0;
    v = std::fabs(dys) < std::fabs(dxs) ? 0 : sign(dys * f);
  } else if (e == 3) {
    v = 0;
  } else {
    v = dys * f;
    // A change of vertical direction starts the distance over, so it measures only the current
    // run. It later limits the inertia boost.
    if (v != 0 && ((v > 0 && wheelVerticalDistance_ <= 0) || (v < 0 && wheelVerticalDistance_ > 0))) {
      wheelVerticalDistance_ = 0;
    }
  }
  wheelVerticalDistance_ += v * unitInches_;

  // Only the dominant axis keeps its velocity; a tie goes to the vertical.
  if (std::fabs(dxs) > std::fabs(dys)) {
    scrollVelocityX_ = vx * unitInches_;
    scrollVelocityY_ = 0;
  } else {
    scrollVelocityX_ = 0;
    scrollVelocityY_ = vy * unitInches_;
  }
  // Follows a higher speed at once but falls by only 1 % of the difference per step: 10 with
  // velocity 0 becomes 9.9, with velocity 20 it becomes 20. Brief slowdowns therefore hardly
  // change the gain.
  auto slow = [](double& average, double velocity) {
    average = 0.99 * average + 0.01 * velocity;
    if (std::fabs(velocity) > std::fabs(average)) average = velocity;
  };
  slow(scrollVelocityXSmoothedForAccel_, scrollVelocityX_);
  slow(scrollVelocityYSmoothedForAccel_, scrollVelocityY_);
  scrollVelocityXSmoothedForSwipe_ = 0.8 * scrollVelocityXSmoothedForSwipe_ + 0.2 * scrollVelocityX_;
  scrollVelocityYSmoothedForSwipe_ = 0.8 * scrollVelocityYSmoothedForSwipe_ + 0.2 * scrollVelocityY_;

  const double m = multiplierBasedOnOrthagonalityAndSpeedWithXY(vx, vy);
  vx *= m;
  vy *= m;
  const double gx = screenIPSFromFingerIPSSmoothed(vx, std::fabs(scrollVelocityXSmoothedForAccel_));
  const double gy = screenIPSFromFingerIPSSmoothed(vy, std::fabs(scrollVelocityYSmoothedForAccel_));
  const double dX = gx * 100 * t, dY = gy * 100 * t;

  if (e != 3) {
    if (dX == 0 && dY == 0) return;
    if (wheelInertiaCallbackTime_ != 0) {
      gesturelog::line(LogLevel::Trace, kTag, "Swipe wheel events not generated while wheel inertia in progress");
      return;
    }
    // Phase 0 means no scroll is open, 1 opens it and 2 continues it. The end posts phase 4 only
    // if one was opened.
    wheelScrollPhase_ = wheelScrollPhase_ == 0 ? 1 : 2;
    injector_->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(
        dX, dY, std::fabs(vx * t), std::fabs(vy * t), wheelScrollPhase_, 0, timestamp, localAppCurtainSwipe_, true);
    return;
  }
  if (wheelScrollPhase_ != 0) {
    injector_->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(
        dX, dY, std::fabs(vx * t), std::fabs(vy * t), 4, 0, timestamp, localAppCurtainSwipe_, true);
    wheelScrollPhase_ = 0;
  }
  // Inertia needs a final step longer than 2: 1.5 on both axes gives 4.5 and is enough.
  if (scrollingInertia_ && dX * dX + dY * dY > 4.0) {
    wheelInertiaX_ = dX;
    wheelInertiaY_ = dY;
    // The boost is a number of callbacks, at most 10. A dY of 60 over a distance of 2 gives min(6,
    // 10, 10) = 6, so a short scroll can't earn a long boost.
    const double candidate = std::isnan(wheelVerticalDistance_)
                                 ? std::fabs(dY) / 10
                                 : std::min({std::fabs(dY) / 10, 5 * std::fabs(wheelVerticalDistance_), 10.0});
    wheelInertiaBoost_ = std::max(wheelInertiaBoost_, static_cast<int>(candidate));
    if (wheelInertiaCallbackTime_ == 0) {
      wheelInertiaTerminate_ = false;
      wheelInertiaPhase_ = 0;
      requestWheelInertiaCallbackCurtimeWhy(kInertiaPeriodNs, timestamp, "because we are handling a scroll");
    }
  }
}

void QB650xGesture_2FingerScroll::processWheelInertiaCurtime(std::uint64_t dueTime) {
  gesturelog::line(LogLevel::Trace, kTag, "processing scroll inertia X=%g Y=%g", wheelInertiaX_, wheelInertiaY_);
  wheelInertiaPhase_ = wheelInertiaPhase_ == 0 ? 1 : 2;
  // While boost is left, the velocity grows by about 4.7 % per callback; after that it decays.
  if (wheelInertiaBoost_ > 0) {
    wheelInertiaX_ /= 0.955;
    wheelInertiaY_ /= 0.955;
    --wheelInertiaBoost_;
  } else {
    // Large velocities lose about 5 % per callback and small ones far more: 7 becomes 6.62, but
    // 0.07 becomes 0.033. This brings the tail to the 0.04 limit quickly.
    auto decay = [](double d) { return std::fabs(d) / (std::fabs(d) + 0.07) * 0.955 * d; };
    wheelInertiaX_ = decay(wheelInertiaX_);
    wheelInertiaY_ = decay(wheelInertiaY_);
  }
  double dX = 0, dY = 0;
  if (wheelInertiaTerminate_ || (std::fabs(wheelInertiaX_) <= 0.04 && std::fabs(wheelInertiaY_) <= 0.04)) {
    wheelInertiaPhase_ = 3;
  } else {
    dX = 1.2 * wheelInertiaX_;
    dY = 1.2 * wheelInertiaY_;
  }
  injector_->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(
      dX, dY, std::fabs(wheelInertiaX_ * 0.012), std::fabs(wheelInertiaY_ * 0.012), 0, wheelInertiaPhase_, dueTime,
      localAppCurtainSwipe_, true);
  // The next due time builds on this one, not on the clock, so inertia timestamps stay 12 ms
  // apart.
  if (wheelInertiaPhase_ != 3) requestWheelInertiaCallbackCurtimeWhy(kInertiaPeriodNs, dueTime, "to continue inertia");
}

void QB650xGesture_2FingerScroll::requestWheelInertiaCallbackCurtimeWhy(std::uint64_t delay, std::uint64_t time,
                                                                        const char* why) {
  // The waiting timer isn't cancelled; the new identifier makes its callback ignore itself when it
  // fires.
  if (wheelInertiaCallbackTime_ != 0) {
    gesturelog::line(LogLevel::Trace, kTag, "Abandoning wheel intertia callback id#%d", wheelInertiaCallbackIdentifier_);
    ++wheelInertiaCallbackIdentifier_;
  }
  ++wheelInertiaCallbacksActive_;
  wheelInertiaCallbackTime_ = time + delay;
  const int identifier = wheelInertiaCallbackIdentifier_;
  const double after = delay > 0 ? delay / 1e9 : 0.0001;
  inertiaCallbacks_.erase(std::remove_if(inertiaCallbacks_.begin(), inertiaCallbacks_.end(),
                                         [](const runloop::SourceRef& s) { return !s || !s->active(); }),
                          inertiaCallbacks_.end());
  inertiaCallbacks_.push_back(loop_.addTimer(seconds(after), [this, identifier] { processWheelInertiaCallback(identifier); }));
  gesturelog::line(LogLevel::Trace, kTag, "Requesting wheel inertia callback id#%d %s, so there is now %d inflight",
                   identifier, why, wheelInertiaCallbacksActive_);
}

void QB650xGesture_2FingerScroll::processWheelInertiaCallback(int identifier) {
  if (identifier != wheelInertiaCallbackIdentifier_) {
    gesturelog::line(LogLevel::Trace, kTag, "Ignoring wheel inertia callback id#%d because callbackid is now %d",
                     identifier, wheelInertiaCallbackIdentifier_);
    return;
  }
  if (wheelInertiaCallbackTime_ == 0) {
    gesturelog::line(LogLevel::Trace, kTag, "Ignoring wheel inertia callback id#%d because callbacktime is set to 0",
                     identifier);
    return;
  }
  const std::uint64_t due = wheelInertiaCallbackTime_;
  // Cleared before processing, because a follow-up request would otherwise take this callback for
  // one still waiting and abandon it.
  wheelInertiaCallbackTime_ = 0;
  wheelInertiaCallbackIdentifier_ = identifier + 1;
  processWheelInertiaCurtime(due);
  --wheelInertiaCallbacksActive_;
}

void QB650xGesture_2FingerScroll::StopWheelInertia() {
  if (wheelInertiaCallbackTime_ == 0) return;
  gesturelog::line(LogLevel::Trace, kTag, "abandoning wheel inertia callback id#%d because we want to stop it faster",
                   wheelInertiaCallbackIdentifier_);
  // The old timer's identifier is now stale, and the callback runs directly with the new one. The
  // terminate flag makes it post the closing phase at once and request nothing more.
  ++wheelInertiaCallbackIdentifier_;
  wheelInertiaCallbackTime_ = nowNs();
  wheelInertiaTerminate_ = true;
  processWheelInertiaCallback(wheelInertiaCallbackIdentifier_);
}

void QB650xGesture_2FingerScroll::stopPendingGesture() {
  // Only a scroll in its movement state needs an end from here. Pending movement isn't paced out
  // first, but step(3) can still start inertia, as after a reported end.
  if (nextScrollEventType_ != 2) return;
  if (timerRunning()) {
    gesturelog::line(LogLevel::Trace, kTag, "QB6500Gesture_2FingerScroll::stopPendingGesture, killing existing timer!");
  }
  stopTimer();
  gesturelog::line(LogLevel::Trace, kTag, "QB6500Gesture_2FingerScroll::stopPendingGesture, stopping scrolling in progress.");
  nextScrollEventType_ = 3;
  step(3);
}
