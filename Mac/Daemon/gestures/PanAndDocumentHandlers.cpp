/*
 * Turns movement of a held gesture button into continuous gestures: one handler feeds a free
 * two-axis scroll to an engine it owns, the other injects zoom for vertical and rotation for
 * horizontal movement. Both inject a smart zoom when the button is released quickly without a
 * gesture. Each works as a small state machine between the start and end events and has to give
 * the receiver a begin, then continuations, then one end. The phase numbers are 1 and 2 in both,
 * but the end is 3 for the scroll engine and 4 for zoom and rotation.
 */
#include "Mac/Daemon/gestures/PanAndDocumentHandlers.h"

#include <cmath>
#include <cstdlib>

#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/GestureSettings.h"

using gesturelog::LogLevel;

// ---- 402 ----

QB650xGesture_FreePan::QB650xGesture_FreePan(GestureDevice* device) : QBGestureHandlerBase(device) {
  gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_FreePan init]");
  // Without a device there is no engine, so later uses test for it; the state keeping runs all the
  // same.
  if (device) {
    engine_ = std::make_unique<QB650xGesture_2FingerScroll>(device->loop(), device->injectorFactory(), 2.0, 2.0, 2.0,
                                                            800.0, 800.0);
  }
}

QB650xGesture_FreePan::~QB650xGesture_FreePan() {
  gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_FreePan dealloc]");
}

// Depends on the caller having set the release stamp first. Movement events set it too, so during
// a hold this gives the time held so far.
std::int64_t QB650xGesture_FreePan::buttonPressDurationInMs() const {
  return static_cast<std::int32_t>((buttonReleasedTime_ - buttonPressedTime_) / 1000000);
}

void QB650xGesture_FreePan::setupDevicePidDictContext(GestureDevice*, const plist::Dictionary& settings, int) {
  const bool natural = scrollNaturalSetting(settings, kClassName);
  if (!engine_) return;
  engine_->setNaturalScroll(natural);
  engine_->setHorizontalNaturalScroll(natural);
  engine_->setScrollSpeed(scrollingSpeed);
  engine_->setNumberTimerInvocationsToStartDecay(7);
  engine_->setScrollInertia(false);
  engine_->setCurtainSwipe(false);
}

void QB650xGesture_FreePan::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture,
                                                                             int eventType, int period, int dx, int dy,
                                                                             int dist, int angle) {
  // The empty assignment data leaves the click limit at its default of 500 ms.
  onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(index, gesture, eventType, period, dx, dy, dist,
                                                                     angle, {});
}

void QB650xGesture_FreePan::onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
    unsigned, unsigned gesture, int eventType, int period, int dx, int dy, int, int, const AssignmentData& data) {
  std::int64_t clickMs = 500;
  if (const plist::Dictionary* d = data.asDict()) {
    // A missing key or a value that is not an integer keeps the 500 ms.
    if (const plist::Value* v = d->get("freePanButtonPressMs"); v && v->asInt64()) clickMs = *v->asInt64();
  }
  gesture_ = gesture;
  switch (eventType) {
    case gesturetype::kStart:
      buttonPressedTime_ = nowNs();
      gestureStarted_ = false;
      // The deltas of the start event already count towards the distance.
      accumulatedX_ = dx;
      accumulatedY_ = dy;
      return;
    case gesturetype::kMovement: {
      accumulatedX_ += dx;
      accumulatedY_ += dy;
      // Once panning, movement goes straight to the engine with no further threshold.
      if (gestureStarted_) {
        if (engine_) engine_->onGestureScrollEventEventTypeDxDyPeriod(0, 2, dx, dy, period);
        return;
      }
      // This is the distance from the starting point, not the path length: 15 to the right and 15
      // back give 0. Sums of (12, 16) give exactly 20 and do not start a pan, while (15, 15) gives
      // about 21.2 and does.
      const double distance = std::sqrt(accumulatedX_ * accumulatedX_ + accumulatedY_ * accumulatedY_);
      gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_FreePan onGestureDxDy] accumulated distance: %f",
                       distance);
      buttonReleasedTime_ = nowNs();
      if (distance > 20.0) {
        gesturelog::line(LogLevel::Trace, kClassName, "-- reached gesture start threshold. Starting free pan.");
      } else if (buttonPressDurationInMs() > clickMs) {
        gesturelog::line(LogLevel::Trace, kClassName,
                         "[QB650xGesture_FreePan onGestureDxDy] button press time = %d [ms] too long. It is a gesture.",
                         static_cast<int>(buttonPressDurationInMs()));
      } else {
        return;
      }
      // Set before the begin is sent, so the next movement continues the pan and the end event
      // knows there is one to close.
      gestureStarted_ = true;
      if (GestureDevice* device = dravikDevice()) {
        gestureGroupID = device->gesturePerformedWithGroup("FreePanGesture", gestureAnalyticsContext(device, gesture),
                                                           gestureGroupID);
      }
      // Passes on this event's deltas only. The distance gathered below the threshold is left out,
      // so the content does not jump when the pan begins.
      if (engine_) engine_->onGestureScrollEventEventTypeDxDyPeriod(0, 1, dx, dy, period);
      return;
    }
    case gesturetype::kEnd:
      buttonReleasedTime_ = nowNs();
      accumulatedX_ = accumulatedY_ = 0;
      // No begin was sent, so the engine needs no end. A press within the limit is a click; a
      // longer one without movement does nothing.
      if (!gestureStarted_) {
        if (buttonPressDurationInMs() <= clickMs) {
          gesturelog::line(LogLevel::Info, kClassName,
                           "[QB650xGesture_FreePan onGestureDxDy] button press time = %d [ms]. It's a button press, "
                           "not a gesture.",
                           static_cast<int>(buttonPressDurationInMs()));
          if (auto injector = newInjector()) injector->InjectSmartZoom();
        }
        gestureGroupID.clear();
        return;
      }
      gesturelog::line(LogLevel::Info, kClassName, "[QB650xGesture_FreePan onGestureDxDy] - gesture ending.");
      gestureStarted_ = false;
      gestureGroupID.clear();
      if (engine_) engine_->onGestureScrollEventEventTypeDxDyPeriod(0, 3, dx, dy, period);
      return;
    default:
      return;
  }
}

void QB650xGesture_FreePan::stopPendingGesture() {
  gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_FreePan stopPendingGesture]");
  // A stop ends a running scroll in the engine and is never a click.
  const bool running = gestureStarted_;
  gestureStarted_ = false;
  accumulatedX_ = accumulatedY_ = 0;
  gestureGroupID.clear();
  buttonPressedTime_ = buttonReleasedTime_ = nowNs();
  // Sent only if a pan was running, so that each end has its begin; the deltas are zero because no
  // movement belongs to it.
  if (running && engine_) engine_->onGestureScrollEventEventTypeDxDyPeriod(0, 3, 0, 0, 0);
}

// ---- 404 ----

QB650xGesture_Document::QB650xGesture_Document(GestureDevice* device)
    : QBGestureHandlerBase(device),
      injector_(newInjector()) {}

QB650xGesture_Document::~QB650xGesture_Document() {
  // Zero means no press to measure, so finishCurrentGesture cannot take the destruction for a
  // short press and inject a smart zoom. A running zoom or rotation still gets its end.
  thresholdDetectionStartTime_ = 0;
  finishCurrentGesture();
  gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_Document dealloc]");
}

// Keeps the sign and raises the size to the power 1.3, so fast movement gains more than slow: 1
// stays 1, 10 becomes about 19.95. The callers cut the fraction off, giving 19.
double QB650xGesture_Document::applyAccelerationCurve(double d) {
  if (d == 0) return 0;
  return (d > 0 ? 1 : -1) * std::pow(std::fabs(d), 1.3);
}

// After a switch between zoom and rotation the new gesture waits 300 ms before it begins; a
// running one may always go on. Zero means no switch has happened yet. The stamp outlives the
// button press, so the wait also holds for a press soon after a switch.
bool QB650xGesture_Document::canInjectGestureNow() const {
  if (currentGestureStarted_ || timeGestureRestarted_ == 0) return true;
  return nowNs() - timeGestureRestarted_ >= 300000000;
}

// Counts movements in a row that run clearly across the current gesture. The ratio of 6 to 1 is
// stricter than the 2 to 1 for starting: during a zoom (12, 2) counts, but (12, 3) sets the
// counter back to 0.
void QB650xGesture_Document::updateDirectionChangeCounters(int dx, int dy) {
  const int ax = std::abs(dx), ay = std::abs(dy);
  if (currentGesture_ == Gesture::Zoom) {
    if (ax >= 2 && 6 * ay <= ax) {
      ++numberOfTimesMovingHorizontally_;
      gesturelog::line(LogLevel::Trace, kClassName, "-- trying to change from zoom to rotate, %d times so far...",
                       numberOfTimesMovingHorizontally_);
    } else {
      numberOfTimesMovingHorizontally_ = 0;
    }
  } else if (currentGesture_ == Gesture::Rotate) {
    if (ay >= 2 && 6 * ax <= ay) {
      ++numberOfTimesMovingVertically_;
      gesturelog::line(LogLevel::Trace, kClassName, "-- trying to change from rotate to zoom, %d times so far...",
                       numberOfTimesMovingVertically_);
    } else {
      numberOfTimesMovingVertically_ = 0;
    }
  }
}

void QB650xGesture_Document::beginOrContinue(Gesture gesture, unsigned gestureId, int delta) {
  const bool zoom = gesture == Gesture::Zoom;
  if (currentGesture_ == Gesture::None && dravikDevice()) {
    dravikDevice()->gesturePerformed("ZoomRotateGesture", gestureAnalyticsContext(dravikDevice(), gestureId));
  }
  // Movement during the wait is dropped, not saved up for the later begin.
  if (!canInjectGestureNow()) {
    gesturelog::line(LogLevel::Trace, kClassName,
                     zoom ? "  -- will restart zoom gesture soon..." : "  -- will restart rotate gesture soon...");
    return;
  }
  gesturelog::line(LogLevel::Trace, kClassName,
                   zoom ? "[QB650xGesture_Document onGestureDxDy] - %s zoom gesture."
                        : "[QB650xGesture_Document onGestureDxDy] - %s rotate gesture.",
                   currentGestureStarted_ ? "Continuing" : "Starting");
  // Follows the started flag and not currentGesture_: after a switch the new kind is already
  // chosen but not begun, and its first injection must still be a begin.
  const int state = currentGestureStarted_ ? 2 : 1;
  if (zoom) {
    injectZoom(nowNs(), delta, state);
  } else {
    injectRotate(nowNs(), delta, state);
  }
  currentGestureStarted_ = true;
  currentGesture_ = gesture;
}

void QB650xGesture_Document::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned gesture,
                                                                              int eventType, int, int dx, int dy, int,
                                                                              int) {
  gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_Document onGestureDxDy] dx = %d, dy = %d", dx, dy);
  switch (eventType) {
    // A start event goes on to the detection below, so its own deltas can already begin a gesture.
    case gesturetype::kStart:
      thresholdDetectionStartTime_ = nowNs();
      break;
    case gesturetype::kMovement:
      break;
    case gesturetype::kEnd:
      finishCurrentGesture();
      return;
    default:
      return;
  }
  // Done before the tests, so the fourth crossing movement is the one that switches.
  updateDirectionChangeCounters(dx, dy);
  if (numberOfTimesMovingHorizontally_ >= 4) {
    gesturelog::line(LogLevel::Trace, kClassName,
                     "[QB650xGesture_Document onGestureDxDy] - Ending zoom gesture. Starting rotate gesture.");
    // Closes the zoom with a zero delta before the state changes. This also clears the filter,
    // which both kinds share. The movement that caused the switch is not injected.
    injectZoom(nowNs(), 0, 4);
    currentGestureStarted_ = false;
    currentGesture_ = Gesture::Rotate;
    numberOfTimesMovingHorizontally_ = 0;
    timeGestureRestarted_ = nowNs();
    return;
  }
  const int ax = std::abs(dx), ay = std::abs(dy);
  // Needs at least 2 units and twice as much horizontal as vertical: (6, 3) passes, (6, 4) does
  // not. A zoom under way blocks this test, so changing over goes through the counter alone.
  if (ax >= 2 && 2 * ay <= ax && currentGesture_ != Gesture::Zoom) {
    beginOrContinue(Gesture::Rotate, gesture, dx);
    return;
  }
  // A movement that raises this counter is mainly vertical and cannot pass the rotation test
  // above, so it does reach this point.
  if (numberOfTimesMovingVertically_ >= 4) {
    gesturelog::line(LogLevel::Trace, kClassName,
                     "[QB650xGesture_Document onGestureDxDy] - Ending rotate gesture. Starting zoom gesture.");
    injectRotate(nowNs(), 0, 4);
    currentGestureStarted_ = false;
    currentGesture_ = Gesture::Zoom;
    numberOfTimesMovingVertically_ = 0;
    timeGestureRestarted_ = nowNs();
    return;
  }
  if (ay >= 2 && 2 * ax <= ay && currentGesture_ != Gesture::Rotate) {
    beginOrContinue(Gesture::Zoom, gesture, dy);
    return;
  }
  gesturelog::line(LogLevel::Trace, kClassName,
                   "[QB650xGesture_Document onGestureDxDy] - Outside of angle snapping zone, or threshold not reached "
                   "to start or change existing gesture.");
}

// The delta is accelerated, cut to an integer, scaled and then smoothed: 10 becomes 19 and enters
// the filter as 0.059375. The mask follows the sign of the filtered value, which can lag behind
// the sign of the delta.
void QB650xGesture_Document::injectZoom(std::uint64_t time, int delta, int state) {
  gesturelog::line(LogLevel::Trace, kClassName, "injectZoom: delta = %d [degrees]", delta);
  const int a = static_cast<int>(applyAccelerationCurve(delta));
  const double f = lowPassFilter_.Filter(a * 0.003125);
  if (injector_) {
    injector_->InjectZoomWithactiontimeFingertimeFingersFingercountStateSwipemaskScaleFactorCxCy(
        time, time, {}, 0, state, f < 0 ? 32u : 16u, f, 0, 0);
  }
  // Cleared after the end is sent, so that no remainder of this gesture leaks into the next.
  if (state == 4) lowPassFilter_.Clear();
}

void QB650xGesture_Document::injectRotate(std::uint64_t time, int delta, int state) {
  gesturelog::line(LogLevel::Trace, kClassName, "injectRotate: delta = %d [degrees]", delta);
  const int a = static_cast<int>(applyAccelerationCurve(delta));
  // Negated, so movement to the right gives a negative rotation: 10 becomes 19 and enters as
  // -0.0475. A result of zero takes the mask of the negative side here, unlike in injectZoom.
  const double f = lowPassFilter_.Filter(-a * 0.0025);
  if (injector_) {
    injector_->InjectRotateWithActiontimeFingertimeFingersFingercountStateSwipemaskRotationCxCy(
        time, time, {}, 0, state, f <= 0 ? 128u : 64u, f, 0, 0);
  }
  if (state == 4) lowPassFilter_.Clear();
}

void QB650xGesture_Document::finishCurrentGesture() {
  // Nothing was begun in this press, so it may have been a click: under 500 ms it gives a smart
  // zoom, at exactly 500 ms or more nothing.
  if (currentGesture_ == Gesture::None) {
    if (thresholdDetectionStartTime_ != 0) {
      const std::int64_t ms = static_cast<std::int64_t>((nowNs() - thresholdDetectionStartTime_) / 1000000);
      if (ms < 500) {
        gesturelog::line(LogLevel::Info, kClassName,
                         "[QB650xGesture_Document onGestureDxDy] - button released after %d ms. Triggering smart zoom",
                         static_cast<int>(ms));
        if (injector_) injector_->InjectSmartZoom();
      }
    }
  } else if (currentGestureStarted_) {
    if (currentGesture_ == Gesture::Zoom) {
      gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_Document onGestureDxDy] - Ending zoom gesture.");
      injectZoom(nowNs(), 0, 4);
    } else {
      gesturelog::line(LogLevel::Trace, kClassName, "[QB650xGesture_Document onGestureDxDy] - Ending rotate gesture.");
      injectRotate(nowNs(), 0, 4);
    }
    currentGestureStarted_ = false;
  }
  currentGesture_ = Gesture::None;
  numberOfTimesMovingHorizontally_ = numberOfTimesMovingVertically_ = 0;
}
