/*
 * Turns horizontal movement into start, move and end calls on a swipe or scroll engine. The spaces
 * handler filters and accelerates the movement first, while the pages handler scales it by device
 * gesture, sends ratchet steps as actions instead, and watches a free-spinning dial with a timer
 * that ends the scroll when the dial rests. The horizontal scrolling handler reuses the pages
 * handler with other settings. The engines are created only when a device is given, and their uses
 * are guarded for that case.
 */
#include "Mac/Daemon/gestures/SwipeHandlers.h"

#include <cmath>

#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/GestureSettings.h"

using gesturelog::LogLevel;

namespace {
plist::Value noDelayedTermination() { return plist::Value::dict({{"allowDelayedTermination", false}}); }
}  // namespace

// ---- 301 ----

QBGestureHandlerSwipeBetweenSpaces::QBGestureHandlerSwipeBetweenSpaces(GestureDevice* device)
    : QBGestureHandlerBase(device) {
  if (!device) return;
  engine_ = std::make_unique<QB650xGesture_3FingerHorzSwipe>(device->loop(), device->injectorFactory(), 4.0, 4.0, 3.0,
                                                             600.0, 600.0);
  engine_->setCompletionThreshold(0.6);
  engine_->setInjectionPeriod(11.0);
  engine_->setProgressCurveParameterWithExponentWithMultiplicationFactor(1.2, 1.0);
  engine_->setIncreaseFactorDecreaseFactor(0.4, 0.7);
}

plist::Value QBGestureHandlerSwipeBetweenSpaces::gestureProperties() const { return noDelayedTermination(); }

void QBGestureHandlerSwipeBetweenSpaces::setupDevicePidDictContext(GestureDevice*, const plist::Dictionary& settings,
                                                                   int) {
  const bool natural = horizontalNaturalSetting(settings, kClassName);
  const auto s = settings.getInteger("thumbwheelSensitivity");
  if (!engine_) return;
  // A higher sensitivity gives a smaller factor: 20 gives 2 * 90 / 90 + 0.5 = 2.5, and 100 gives 2
  // * 10 / 90 + 0.5 = 0.72.
  engine_->setSwipeFactor(2 * (110 - s) / 90.0 + 0.5);
  engine_->setScrollNatural(natural);
}

double QBGestureHandlerSwipeBetweenSpaces::applyXAccelerationCurve(double x) {
  if (x == 0) return 0;
  // The power is taken of the absolute value and the sign put back, because std::pow of a negative
  // base with a fractional exponent is NaN. 10 becomes about 15.8 and -10 about -15.8.
  return (x > 0 ? 1 : -1) * std::pow(std::fabs(x), 1.2);
}

void QBGestureHandlerSwipeBetweenSpaces::calculateMovePeriod() {
  const std::uint64_t now = nowNs();
  // A stored time of 0 means there is no earlier event, and 8 ms is assumed instead of a measured
  // gap.
  mouseActivityPeriod_ = lastMouseActivityTime_ != 0 ? (now - lastMouseActivityTime_) / 1e6 : 8.0;
  lastMouseActivityTime_ = now;
}

void QBGestureHandlerSwipeBetweenSpaces::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned,
                                                                                          int eventType, int period,
                                                                                          int dx, int dy, int, int) {
  gesturelog::line(LogLevel::Trace, kClassName, "[QBGestureHandlerSwipeBetweenSpaces onGestureDxDy] dx=%d dy=%d period=%d [ms]",
                   dx, dy, period);
  // Must run before the 128 ms check, which relies on the gap measured here. The period passed in
  // by the caller is only logged; the engine gets the measured one.
  calculateMovePeriod();
  if (eventType == gesturetype::kStart) lowPassFilter_.Clear();
  // After a long rest the filter is emptied so that movement from before the rest does not blend
  // into the new one.
  if (mouseActivityPeriod_ > 128) {
    gesturelog::line(LogLevel::Trace, kClassName, "-- last mouse activity more than 128 ms ago... resetting low pass filter.");
    lowPassFilter_.Clear();
  }
  const double f = lowPassFilter_.Filter(dx);
  // The cast truncates towards zero: a filtered 2 gives 10^1.2 = 15.8 and so 15, while a filtered
  // 0.1 gives 0.5^1.2 = 0.44 and so 0.
  const int d = static_cast<int>(applyXAccelerationCurve(f * 5.0));
  // A distance of 0 falls into the second case and is reported as 4.
  const int direction = d > 0 ? 3 : 4;
  const int movePeriod = static_cast<int>(mouseActivityPeriodInMs());
  if (!engine_) return;
  switch (eventType) {
    case gesturetype::kStart:
      // Forgets the time just stored, so the first movement after a Start is given the assumed 8
      // ms rather than its real distance from the Start.
      lastMouseActivityTime_ = 0;
      engine_->onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 1, d, 0, movePeriod, direction);
      desktopSwipeStarted_ = true;
      return;
    case gesturetype::kMovement:
      engine_->onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 2, d, 0, movePeriod, direction);
      return;
    case gesturetype::kEnd:
      // Only an End that follows a Start reaches the engine, so a repeated End is dropped. The End
      // is sent with distance 0; its own dx affects only the direction.
      if (desktopSwipeStarted_) {
        engine_->onGestureSwipeEventEventTypeDxDyPeriodDirection(2, 3, 0, 0, movePeriod, direction);
      } else {
        gesturelog::line(LogLevel::Trace, kClassName,
                         "[QBGestureHandlerSwipeBetweenSpaces stopDesktopSwipeWithDx] gesture has already been stopped! "
                         "Ignoring.");
      }
      desktopSwipeStarted_ = false;
      return;
    default:
      return;
  }
}

void QBGestureHandlerSwipeBetweenSpaces::requestCancel() {
  if (engine_) engine_->requestCancelation();
}

void QBGestureHandlerSwipeBetweenSpaces::stopPendingGesture() {
  if (engine_) engine_->stopPendingGesture();
}

// ---- 308 / 405 ----

QBGestureHandlerSwipeBetweenPages::QBGestureHandlerSwipeBetweenPages(GestureDevice* device)
    : QBGestureHandlerBase(device) {
  if (!device) return;
  engine_ = std::make_unique<QB650xGesture_2FingerScroll>(device->loop(), device->injectorFactory(), 4.0, 4.0, 4.0,
                                                          360.0, 360.0);
  setSpeedMultiplier(6.0);
}

// The timer callback captures this, so the timer must be cancelled before the handler goes away.
QBGestureHandlerSwipeBetweenPages::~QBGestureHandlerSwipeBetweenPages() { killPeriodicTimer(); }

plist::Value QBGestureHandlerSwipeBetweenPages::gestureProperties() const { return noDelayedTermination(); }

void QBGestureHandlerSwipeBetweenPages::setSpeedMultiplier(double multiplier) {
  speedMultiplier_ = multiplier;
  if (engine_) engine_->speedMultiplier = multiplier;
}

void QBGestureHandlerSwipeBetweenPages::setupDevicePidDictContext(GestureDevice*, const plist::Dictionary& settings,
                                                                  int) {
  // className() is virtual, so a derived handler has its setting looked up and its log lines
  // written under its own name.
  const bool natural = horizontalNaturalSetting(settings, className());
  if (engine_) {
    engine_->setNumberTimerInvocationsToStartDecay(7);
    engine_->setScrollInertia(false);
    // A turn's end can come right behind its last movement.
    engine_->setPaceOutBeforeEnd(true);
    engine_->setCurtainSwipe(allowNavigationSwipe);
    engine_->setHorizontalNaturalScroll(natural);
  }
  // Replaces the multiplier chosen in the constructor: sensitivity 30 gives 1.45 and 0 still
  // leaves 0.45, so scrolling never stops entirely at that end.
  setSpeedMultiplier(settings.getInteger("thumbwheelSensitivity") / 30.0 + 0.45);
  gesturelog::line(LogLevel::Trace, className(), "-- new horizontal scrolling value: %f", speedMultiplier_);
}

void QBGestureHandlerSwipeBetweenPages::forward(int eventType, int amount, int period) {
  gesturelog::line(LogLevel::Trace, className(), "horizontal scroll event: dx = %d, event type = %d", amount, eventType);
  if (engine_) engine_->onGestureScrollEventEventTypeDxDyPeriod(0, eventType, amount, 0, period);
}

void QBGestureHandlerSwipeBetweenPages::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned gesture,
                                                                                         int eventType, int period,
                                                                                         int dx, int, int, int) {
  if (gesture == gestureid::kDialRatchet) {
    // In ratchet mode each movement event runs one action whatever its size, and Start and End do
    // nothing. A dx of 0 counts as forward.
    if (eventType != gesturetype::kMovement) return;
    gesturelog::line(LogLevel::Trace, className(), "Switch between pages: going %s", dx < 0 ? "back" : "forward");
    // Through the device's task runner, beside whatever stateful action the dial holds.
    if (GestureDevice* device = dravikDevice()) device->executeAction(dx < 0 ? 59 : 61, {}, 0, true, false);
    return;
  }
  // Other gestures go to the engine unscaled and without the inactivity timer.
  if (gesture != gestureid::kDialFreeSpin) {
    forward(eventType, dx, period);
    return;
  }
  // Free-spin steps are enlarged for the engine: a dx of 3 is sent as 24.
  const int amount = dx * 8;
  switch (eventType) {
    case gesturetype::kStart:
      startPeriodicTimer();
      forward(1, amount, period);
      return;
    case gesturetype::kEnd:
      killPeriodicTimer();
      lastVantorEventTime_ = 0;
      // The timer has already sent the end for this scroll, so a second one is held back and only
      // the flag is cleared.
      if (needRestartGesture_) {
        needRestartGesture_ = false;
        gesturelog::line(LogLevel::Trace, className(),
                         "horizontal scroll event: No need to stop the gesture, we have already stopped it.");
        return;
      }
      forward(3, amount, period);
      return;
    default:
      // The engine's scroll was ended during a rest, so the next event is sent as a start,
      // carrying its own amount, to give the engine a new gesture.
      if (needRestartGesture_) {
        needRestartGesture_ = false;
        gesturelog::line(LogLevel::Trace, className(),
                         "horizontal scroll event: Need to restart the gesture, since it was stopped after some amount "
                         "of vantor inactivity.");
        forward(1, amount, period);
        return;
      }
      if (eventType == gesturetype::kMovement) {
        lastVantorEventTime_ = nowNs();
        lastEventType_ = 2;
      }
      forward(eventType, amount, period);
      return;
  }
}

void QBGestureHandlerSwipeBetweenPages::startPeriodicTimer() {
  gesturelog::line(LogLevel::Trace, className(),
                   "horizontal scroll event: Starting periodic timer for Mirelle device to check for vantor inactivity.");
  // Cancelling first keeps at most one timer running when a Start arrives without an End before
  // it.
  killPeriodicTimer();
  lastVantorEventTime_ = 0;
  // Any value other than 2 keeps the timer check idle until a movement has been recorded.
  lastEventType_ = 5;
  needRestartGesture_ = false;
  if (dravikDevice()) {
    periodicTimer_ = dravikDevice()->loop().addTimer(std::chrono::milliseconds(500), [this] { periodicTimer(); },
                                                     std::chrono::milliseconds(500));
  }
}

void QBGestureHandlerSwipeBetweenPages::killPeriodicTimer() {
  if (!periodicTimer_) return;
  gesturelog::line(LogLevel::Trace, className(),
                   "horizontal scroll event: Stopping periodic timer for Mirelle device to check for vantor inactivity.");
  periodicTimer_->cancel();
  periodicTimer_.reset();
}

void QBGestureHandlerSwipeBetweenPages::periodicTimer() {
  // Nothing to end before the first recorded movement, or after this timer has ended the scroll.
  if (lastVantorEventTime_ == 0 || lastEventType_ != 2) return;
  const double idleMs = (nowNs() - lastVantorEventTime_) / 1e6;
  // Checks come every 500 ms, so the end follows the last movement by 500 ms up to about a second.
  // With the last movement 600 ms after the Start, the check at 1000 ms sees 400 ms and waits; the
  // one at 1500 ms sees 900 ms and ends the scroll.
  if (idleMs < 500.0) return;
  gesturelog::line(LogLevel::Trace, className(), "horizontal scroll event: User has not turned the vantor for %f ms", idleMs);
  gesturelog::line(LogLevel::Trace, className(), "horizontal scroll event: Stopping the gesture to avoid rubber banding.");
  forward(3, 0, 8);
  lastVantorEventTime_ = 0;
  // Tells the next event whether to start a new gesture or, for an End, to send nothing.
  needRestartGesture_ = true;
  lastEventType_ = 3;
}

void QBGestureHandlerSwipeBetweenPages::stopPendingGesture() {
  if (engine_) engine_->stopPendingGesture();
  // Without this the timer could later send another end to the engine that was just stopped.
  killPeriodicTimer();
}

QBGestureHandlerHorizontalScrolling::QBGestureHandlerHorizontalScrolling(GestureDevice* device)
    : QBGestureHandlerSwipeBetweenPages(device) {
  // Holds only until setup computes the multiplier from the sensitivity.
  setSpeedMultiplier(1.0);
  // The base constructor does not read this flag; setup does, and then turns the engine's curtain
  // swipe off.
  allowNavigationSwipe = false;
}
