/*
 * Runs a zoom gesture from key presses: a press sends a begin and a step, further presses while
 * the key is held send more steps, and a release sends the end. The gesture handler exists exactly
 * as long as the gesture, so its presence tells a first press from a repeat. Release times are
 * kept as a device property rather than in the action, so that separate action objects on one
 * device share the throttle.
 */
#include "Mac/Daemon/gestures/ZoomInOutActions.h"

#include <chrono>

#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/GestureActionClasses.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/ZoomFactorRange.h"
#include "Mac/Daemon/gestures/ZoomHandlers.h"

using gesturelog::LogLevel;

namespace {

constexpr const char* kTag = "QBZoomInOutAction";
constexpr const char* kLastReleaseKey = "lastZoomInOutActionTime";

// Stamping and comparing both use this clock, since a difference between two clocks would mean
// nothing.
double loopSeconds(const GestureDevice& device) {
  return std::chrono::duration<double>(device.loop().now().time_since_epoch()).count();
}

}  // namespace

QBZoomInOutAction::QBZoomInOutAction() {
  gesturelog::line(LogLevel::Trace, kTag, "[QBZoomInOutAction init], self = %p", static_cast<void*>(this));
}

QBZoomInOutAction::~QBZoomInOutAction() {
  gesturelog::line(LogLevel::Trace, kTag, "[QBZoomInOutAction dealloc], self = %p", static_cast<void*>(this));
  // Closes a zoom still open when the action goes away, so that its begin does not stay without an
  // end.
  endGesture();
}

void QBZoomInOutAction::zoomKeyPressOnDevice(QBDravikDevice* device, const AssignmentData& data, bool pressed,
                                             std::int32_t controlId, bool zoomIn) {
  if (!gestureDevice_) {
    if (!device) return;
    // Created once and kept, because the zoom handler is built with this object's address.
    gestureDevice_ = std::make_unique<DravikGestureDevice>(*device, device->mainLoop());
  }
  zoomKeyPress(*gestureDevice_, data, pressed, controlId, zoomIn);
}

void QBZoomInOutAction::zoomKeyPress(GestureDevice& device, const AssignmentData& data, bool pressed,
                                     std::int32_t controlId, bool zoomIn) {
  gesturelog::line(LogLevel::Trace, kTag, "===> Zoom %s pressed = %s, self = %p", zoomIn ? "IN" : "OUT",
                   pressed ? "YES" : "NO", static_cast<void*>(this));
  if (pressed) ctrlID_ = controlId;
  const plist::Dictionary* d = data.asDict();
  const double now = loopSeconds(device);
  if (pressed) {
    const auto properties = device.deviceProperties();
    const plist::Value* last = properties ? properties->get(kLastReleaseKey) : nullptr;
    const auto lastRelease = last ? last->asReal() : std::nullopt;
    // Before the first recorded release there is nothing to measure from, so the press passes.
    if (lastRelease) {
      const double minimum = d ? d->getReal("minimumIntervalBetweenActions", 0.0) : 0.0;
      const double elapsed = now - *lastRelease;
      // With a minimum of 0.3 and a release at 10.0, a press at 10.2 is ignored and one at 10.4
      // passes. Without the setting the minimum is 0 and nothing is held back.
      if (elapsed < minimum) {
        gesturelog::line(LogLevel::Trace, kTag,
                         "-- exceeded zoom rate (%s). Actual: %f [s]. Minimum: %f [s]. Ignoring this event.",
                         zoomIn ? "ZOOM IN" : "ZOOM OUT", elapsed, minimum);
        return;
      }
    }
  } else {
    // Also stamped when the matching press was ignored, so each quick tap starts the interval
    // anew.
    device.setDeviceProperty(kLastReleaseKey, now);
    endGesture();
    return;
  }
  if (!photoshopZoomHandler_) {
    double factor = 1.0;
    int delta = 0;
    if (d) {
      factor = zoomfactor::clampedFactor(d->getReal("zoomMultiplicationFactor", 0.0));
      const int initial = zoomfactor::clampedInitialDelta(d->getInteger("initialDelta", 0));
      // The sign gives the direction: an initial delta of 5 begins with dx 5 for zooming in and -5
      // for zooming out.
      delta = zoomIn ? initial : -initial;
    }
    photoshopZoomHandler_ = std::make_unique<QBGestureHandlerPhotoshopZoom>(&device);
    photoshopZoomHandler_->scaleMultiplier = factor;
    photoshopZoomHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, 1, 0, delta, 0, 0, 0);
  }
  // Reached by the first press as well as by repeats, so even a short tap zooms one step beyond
  // the initial delta.
  photoshopZoomHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, 2, 0, zoomIn ? 1 : -1, 0, 0, 0);
}

void QBZoomInOutAction::endGesture() {
  if (!photoshopZoomHandler_) return;
  photoshopZoomHandler_->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, 3, 0, 0, 0, 0, 0);
  photoshopZoomHandler_.reset();
}

const ActionClassRows& zoomInOutActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBZoomInAction>(), 621},
      {actionClass<QBZoomOutAction>(), 622},
  };
  return rows;
}
