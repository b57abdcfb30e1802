/*
 * Turns signed horizontal movement into injected zoom gestures or, for the handler that works at
 * the cursor, into vertical scroll steps with Option held. Events arrive with a type (1 start, 2
 * movement, 3 end), are scaled by settings and sent through the handler's own injector. The first
 * handler holds events back until enough net movement has built up, while the second forwards
 * starts, movements and ends directly. A stop is replayed as an end event without movement, so
 * normal and forced endings share one path; the two magnification handlers set a flag beforehand
 * that marks the end as cancelled.
 */
#include "Mac/Daemon/gestures/ZoomHandlers.h"

#include <cmath>
#include <cstdlib>

#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/AppleScriptRunner.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/GestureSettings.h"
#include "Mac/Daemon/gestures/ZoomFactorRange.h"

using gesturelog::LogLevel;

namespace {

plist::Value noDelayedTermination() { return plist::Value::dict({{"allowDelayedTermination", false}}); }

bool isDial(unsigned gesture) { return gesture == gestureid::kDialFreeSpin || gesture == gestureid::kDialRatchet; }

// Zero movement counts as expanding: an end with movement 0 carries mask 16 even if the zoom ran
// the other way.
void injectZoom(input::QBInjector& injector, std::uint64_t t, int state, double movement, double scale) {
  injector.InjectZoomWithactiontimeFingertimeFingersFingercountStateSwipemaskScaleFactorCxCy(
      t, t, {}, 0, state, movement < 0 ? 32u : 16u, scale, 0, 0);
}

}  // namespace

// ---- 304 ----

QBGestureHandlerZoom::QBGestureHandlerZoom(GestureDevice* device)
    : QBGestureHandlerBase(device), injector_(newInjector()) {}

plist::Value QBGestureHandlerZoom::gestureProperties() const { return noDelayedTermination(); }

double QBGestureHandlerZoom::applyXAccelerationCurve(double x) {
  if (x == 0) return 0;
  // The sign is split off because std::pow gives NaN for a negative base with a fractional
  // exponent. An x of 4 gives 8, and -4 gives -8.
  return (x > 0 ? 1 : -1) * std::pow(std::fabs(x), 1.5);
}

// The sensitivity read here feeds both the start threshold and factor(). A direction that is not
// natural makes horizontalFactor_ -1, which flips the sign of later movement.
void QBGestureHandlerZoom::setupDevicePidDictContext(GestureDevice*, const plist::Dictionary& settings, int) {
  const bool natural = horizontalNaturalSetting(settings, kClassName);
  thumbwheelSensitivity_ = static_cast<int>(settings.getInteger("thumbwheelSensitivity"));
  setInvertedHorizontal(!natural);
}

void QBGestureHandlerZoom::onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
    unsigned index, unsigned gesture, int eventType, int period, int dx, int dy, int dist, int angle,
    const AssignmentData& data) {
  // Saved and put back after the event, because the factor is multiplied into the field: with 2.0
  // it would otherwise grow to 2, 4, 8 over three events.
  const int savedFactor = horizontalFactor_;
  if (const plist::Dictionary* d = data.asDict()) {
    // 0 (or no number) leaves both as they are; any other value counts within the range.
    const double stored = d->getReal("zoomMultiplicationFactor", 0.0);
    const double m = stored == 0.0 || std::isnan(stored) ? 0.0 : zoomfactor::clampedFactor(stored);
    // Above 1 the factor enlarges the movement itself, ahead of the curve and the threshold: 2.0
    // turns a dx of 3 into 6, so the zoom also starts sooner.
    if (m > 1.0) {
      horizontalFactor_ = static_cast<int>(m * horizontalFactor_);
    } else if (m != 0.0) {
      // A factor up to 1 scales the output instead, since horizontalFactor_ is an int and 0.5
      // would truncate to 0 and erase the movement.
      scaleMultiplier = m;
    }
  }
  onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period, dx, dy, dist, angle);
  horizontalFactor_ = savedFactor;
}

void QBGestureHandlerZoom::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned gesture,
                                                                           int eventType, int, int dx, int, int, int) {
  int d = dx * horizontalFactor_;
  // Dial movement stays linear and, further down, unfiltered; other controls get both the curve
  // and the smoothing.
  if (!isDial(gesture)) d = static_cast<int>(applyXAccelerationCurve(d));
  // The sum is signed, so small movements back and forth cancel out instead of adding up to a
  // start.
  sigmaX_ += d;
  int input = eventType;
  bool dropped = false;
  if (!gestureStarted_) {
    const int t = thumbwheelGestureStartThreshold();
    // With a sensitivity of 55 the threshold is 6, so a first thumbwheel dx of 4, raised to 8 by
    // the curve, starts the zoom, while a dx of 3, raised to 5, does not. Requiring d != 0 keeps
    // an event without movement, such as the end made by a stop, from starting one.
    if (d != 0 && (sigmaX_ < -t || sigmaX_ > t)) {
      // A movement that crosses the threshold goes out as the begin, because a start that stayed
      // below it was dropped and the receiver has seen no begin yet.
      input = 1;
      gestureStarted_ = true;
    } else {
      dropped = true;
    }
  }
  double scale = d * factor();
  // Filtered before dropped events return, so the filter already knows the movement that led up to
  // the start.
  if (!isDial(gesture)) scale = lowPassFilter_.Filter(scale);
  if (dropped) return;
  int phase;
  switch (input) {
    case 1:
      cancelRequested_ = false;
      phase = 1;
      break;
    case 2: phase = 2; break;
    case 3:
      // 8 ends the gesture as cancelled, 4 as completed. The flag is cleared again at the next
      // begin.
      phase = cancelRequested_ ? 8 : 4;
      gestureStarted_ = false;
      break;
    default: phase = 0; break;
  }
  if (injector_) injectZoom(*injector_, nowNs(), phase, d, scaleMultiplier * scale);
  if (phase == 4) lowPassFilter_.Clear();
  gesturelog::line(LogLevel::Trace, kClassName,
                   "[QBGestureHandlerZoom::onGestureDxDy] gen_state = %d, dx = %d, scaleFactor = %g direction = %s",
                   phase, d, scale, d < 0 ? "contract" : "expand");
}

void QBGestureHandlerZoom::stopPendingGesture() {
  gesturelog::line(LogLevel::Trace, kClassName, "[QBGestureHandlerZoom stopPendingGesture]");
  // Set before the end is replayed, because the end case reads it to choose the phase. If no zoom
  // has started, the replayed event is dropped and nothing is injected.
  cancelRequested_ = true;
  onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, gesturetype::kEnd, 0, 0, 0, 0, 0);
}

// ---- 309 ----

QBGestureHandlerPhotoshopZoom::QBGestureHandlerPhotoshopZoom(GestureDevice* device)
    : QBGestureHandlerBase(device), injector_(newInjector()) {}

plist::Value QBGestureHandlerPhotoshopZoom::gestureProperties() const { return noDelayedTermination(); }

void QBGestureHandlerPhotoshopZoom::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned,
                                                                                    int eventType, int, int dx, int,
                                                                                    int, int) {
  double scale = dx * 0.018868;
  int phase;
  switch (eventType) {
    case 1:
      cancelRequested_ = false;
      phase = 1;
      // A start that already carries movement gets an extra push in its direction: a dx of 5 gives
      // 0.09434 + 0.3 = 0.39434. A start with dx 0 stays at 0.
      if (dx != 0) scale += dx > 0 ? 0.3 : -0.3;
      break;
    case 2: phase = 2; break;
    case 3: phase = cancelRequested_ ? 8 : 4; break;
    // Type 5 is left out entirely, whereas other unlisted types go out with phase 0.
    case 5: return;
    default: phase = 0; break;
  }
  if (injector_) injectZoom(*injector_, nowNs(), phase, dx, scaleMultiplier * scale);
  gesturelog::line(LogLevel::Trace, kClassName,
                   "[QBGestureHandlerPhotoshopZoom::onGestureDxDy] gen_state = %d, dx = %d, scaleFactor = %g direction = %s",
                   phase, dx, scaleMultiplier * scale, dx < 0 ? "contract" : "expand");
}

void QBGestureHandlerPhotoshopZoom::stopPendingGesture() {
  cancelRequested_ = true;
  onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, gesturetype::kEnd, 0, 0, 0, 0, 0);
}

// ---- 314 ----

QBGestureHandlerPhotoshopZoomAtCursor::QBGestureHandlerPhotoshopZoomAtCursor(GestureDevice* device)
    : QBGestureHandlerBase(device), injector_(newInjector()) {}

QBGestureHandlerPhotoshopZoomAtCursor::~QBGestureHandlerPhotoshopZoomAtCursor() {
  // Releasing goes through the gesture device, so that device has to outlive this handler.
  if (optionHeld_) holdOption(false);
}

plist::Value QBGestureHandlerPhotoshopZoomAtCursor::gestureProperties() const { return noDelayedTermination(); }

void QBGestureHandlerPhotoshopZoomAtCursor::setupDevicePidDictContext(GestureDevice*,
                                                                      const plist::Dictionary& settings, int) {
  thumbwheelSensitivity = settings.getReal("thumbwheelSensitivity", 0.0);
  if (const plist::Value* v = settings.get("horizontalDirectionNatural")) {
    // The direction changes only if the setting holds a readable boolean; otherwise the current
    // value stays.
    if (auto b = v->asBool()) horizontalNatural = *b;
  }
}

// Multiplies d by a weight chosen by sensitivity (row) and step size (column, with 4 and above
// sharing the last). At sensitivity 55 a d of 3 gives 3 * 2.0 = 6 and a d of 10 gives 10 * 5.0 =
// 50. Since d indexes the table it must not be negative; the caller passes std::abs(d).
double QBGestureHandlerPhotoshopZoomAtCursor::applyAcceleration(int d) const {
  static constexpr double kRows[3][5] = {
      {0.0, 1.0, 2.0, 4.0, 8.0}, {0.0, 1.0, 1.5, 2.0, 5.0}, {0.0, 1.0, 1.2, 1.5, 2.0}};
  int row;
  if (thumbwheelSensitivity >= 80) {
    row = 0;
  } else if (thumbwheelSensitivity >= 50) {
    row = 1;
  } else if (thumbwheelSensitivity >= 5) {
    row = 2;
  } else {
    return d;
  }
  return d * kRows[row][d < 4 ? d : 4];
}

void QBGestureHandlerPhotoshopZoomAtCursor::holdOption(bool press) {
  optionHeld_ = press;
  GestureDevice* device = dravikDevice();
  ActionInjector* injector = device ? device->injector() : nullptr;
  // Leaves before the suspend call, so suspend and resume below stay paired.
  if (!injector) return;
  device->suspendVurovRunloopEvents();
  AppleScriptRunner::PostModifiersPostUp(*injector, {226}, !press);
  device->resumeVurovRunloopEvents();
}

void QBGestureHandlerPhotoshopZoomAtCursor::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned,
                                                                                            unsigned gesture,
                                                                                            int eventType, int,
                                                                                            int dx, int, int, int) {
  if (eventType == 5) return;
  const std::uint64_t t = nowNs();
  const int d = horizontalNatural ? dx : -dx;
  // The flag keeps a second start from pressing Option again, and keeps a stop after a normal end
  // from releasing it twice.
  if (eventType == gesturetype::kStart && !optionHeld_) holdOption(true);
  if (eventType == gesturetype::kEnd && optionHeld_) holdOption(false);
  double stepSize;
  const char* label;
  if (gesture == gestureid::kThumbwheel) {
    stepSize = (thumbwheelSensitivity / 10.0) * applyAcceleration(std::abs(d));
    label = "thumbwheel";
  } else {
    stepSize = std::abs(d) * 5.5;
    label = "vantor";
  }
  // y carries the direction alone; the amount travels in the last argument. A dial movement of 2
  // gives a step size of 11 and so a line factor of 0.22.
  const double y = d > 0 ? 5.0 : d < 0 ? -5.0 : 0.0;
  gesturelog::line(LogLevel::Trace, kClassName, "===> step factor: %f (device: %s)", stepSize, label);
  if (!injector_) return;
  injector_->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresisYFixedLineFactor(
      0.0, y, 0.0, 1.0, 0, 0, t, false, false, stepSize / 50.0);
}

void QBGestureHandlerPhotoshopZoomAtCursor::stopPendingGesture() {
  gesturelog::line(LogLevel::Trace, kClassName, "[QBGestureHandlerPhotoshopZoomAtCursor stopPendingGesture]");
  // An end with dx 0 releases Option if it is held and injects a scroll with y 0.
  onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, gesturetype::kEnd, 0, 0, 0, 0, 0);
}
