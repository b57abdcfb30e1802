/*
 * Sums horizontal movement until it leaves a dead zone, then measures progress from that point as
 * a fraction of a full swipe. In toggle mode enough progress leads to a toggle command on the
 * desktop; in swipe mode the events go to the injector with phase, progress and velocity. A Start
 * resets the sum and the toggle flag, an End closes the gesture, and stopPendingGesture produces
 * such an End itself. Setup supplies the sensitivity and the sign that scale the movement.
 */
#include "Mac/Daemon/gestures/QBGestureHandlerOpenCloseNotifications.h"

#include <algorithm>
#include <cmath>

#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/GestureSettings.h"

using gesturelog::LogLevel;

QBGestureHandlerOpenCloseNotifications::QBGestureHandlerOpenCloseNotifications(GestureDevice* device, bool toggleMode)
    : QBGestureHandlerBase(device),
      injector_(newInjector()),
      toggleMode_(toggleMode) {}

plist::Value QBGestureHandlerOpenCloseNotifications::gestureProperties() const {
  return plist::Value::dict({{"allowDelayedTermination", false}});
}

void QBGestureHandlerOpenCloseNotifications::setupDevicePidDictContext(GestureDevice*,
                                                                       const plist::Dictionary& settings, int) {
  const bool natural = horizontalNaturalSetting(settings, kClassName);
  thumbwheelSensitivity_ = static_cast<int>(settings.getInteger("thumbwheelSensitivity"));
  setInvertedHorizontal(!natural);
}

void QBGestureHandlerOpenCloseNotifications::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned, unsigned,
                                                                                             int eventType, int,
                                                                                             int dx, int, int, int) {
  const int d = dx * horizontalFactor_;
  // A Start drops what an earlier hold left in the sum, since an End below the threshold returns
  // without clearing it.
  if (eventType == gesturetype::kStart) {
    closing_ = false;
    sigmaX_ = d;
    togglePerformed_ = false;
  } else {
    sigmaX_ += d;
  }
  int phase = 2;
  if (!gestureStarted_) {
    gesturelog::line(LogLevel::Trace, kClassName,
                     "[QBGestureHandlerOpenCloseNotifications::onGestureDxDy] - dx = %d, sigmaX = %d", d, sigmaX_);
    const int t = thumbwheelGestureStartThreshold();
    // The sum must go strictly beyond the threshold. At sensitivity 100 that is 5 + 0 = 5, so a
    // sum of 6 starts the gesture; at 10 it is 5 + 90 * 20 / 90 = 25. Until then an event, even an
    // End, leaves here with nothing injected.
    if (sigmaX_ >= -t && sigmaX_ <= t) {
      gesturelog::line(LogLevel::Trace, kClassName, "-- not reached threshold yet.");
      return;
    }
    gesturelog::line(LogLevel::Trace, kClassName,
                     "[QBGestureHandlerOpenCloseNotifications::onGestureDxDy] - gesture threshold reached with sigmaX = %d",
                     sigmaX_);
    sigmaXstart_ = sigmaX_;
    if (toggleMode_) {
      closing_ = false;
      gesturelog::line(LogLevel::Trace, kClassName, "-- notification center is currently: %s", "closed");
      // Progress counts from the crossing, so the distance spent on the threshold is not part of
      // the 0.4.
      sigmaX_ = 0;
      gesturelog::line(LogLevel::Trace, kClassName, "-- starting a left swipe for opening the notification center");
    } else {
      input::DesktopCommands* desktop = desktopCommands();
      // Read at the crossing and then kept, so the direction stays fixed while the swipe runs.
      // Without desktop commands the centre counts as closed.
      closing_ = desktop && input::QBInjector::isNotificationCenterOpen(*desktop);
      gesturelog::line(LogLevel::Trace, kClassName, "-- notification center is currently: %s",
                       closing_ ? "open" : "closed");
      // A swipe towards the state that already holds is dropped and the sum starts again from 0,
      // so turning the other way in the same hold can still start the gesture.
      if (closing_ && sigmaXstart_ < 0) {
        gesturelog::line(LogLevel::Trace, kClassName,
                         "-- started a left swipe with notification center already open. Ignoring the swipe.");
        sigmaX_ = 0;
        return;
      }
      if (!closing_ && sigmaXstart_ > 0) {
        gesturelog::line(LogLevel::Trace, kClassName,
                         "-- started a right swipe with notification center closed. Ignoring the swipe.");
        sigmaX_ = 0;
        return;
      }
      sigmaX_ = 0;
      gesturelog::line(LogLevel::Trace, kClassName,
                       closing_ ? "-- starting a right swipe for closing the notification center"
                                : "-- starting a left swipe for opening the notification center");
    }
    gestureStarted_ = true;
    phase = 1;
  }
  const std::uint64_t t = nowNs();
  double v = 0;
  // Units per second: 5 units in 10 ms give 500. It stays 0 without an earlier timestamp or when
  // both are equal, which would divide by zero.
  if (lastEventTime_ != 0 && lastEventTime_ != t) v = d / ((t - lastEventTime_) / 1e9);
  double p = sigmaX_ / factor();
  // Taken before the clamp. Toggle mode keeps closing_ false, so movement to the right is clamped
  // to -0.01, and only this unclamped size lets both directions reach the toggle.
  const double a = std::fabs(p);
  p = closing_ ? std::clamp(p, 0.0, 0.99) : std::clamp(p, -0.99, -0.01);
  if (eventType == gesturetype::kEnd) {
    gesturelog::line(LogLevel::Trace, kClassName, "Notification stopping - sigmaX = %d, velocity = %f, deltaT = %f [ms]",
                     sigmaX_, lastVelocity_, lastEventTime_ ? (t - lastEventTime_) / 1e6 : 0.0);
    if (closing_) {
      gesturelog::line(LogLevel::Trace, kClassName, "Swipe ending... notification center was open when gesture started");
      phase = p >= 0.4 ? 4 : 8;
    } else {
      gesturelog::line(LogLevel::Trace, kClassName, "Swipe ending... notification center was closed when gesture started");
      // A positive start with closing_ false occurs only in toggle mode, as swipe mode turns it
      // away above.
      phase = (sigmaXstart_ > 0 || p <= -0.4) ? 4 : 8;
    }
    gesturelog::line(LogLevel::Trace, kClassName,
                     phase == 4 ? "-- gesture reached mid-way progress (current: %f). Completing the gesture."
                                : "-- gesture has not reached mid-way progress (current: %f). Aborting the gesture.",
                     p);
    gestureStarted_ = false;
    // Cleared after p and a were computed, so the toggle check and the injection below still use
    // the final progress.
    sigmaX_ = 0;
  }
  // At sensitivity 100 the factor is 10 * 40 / 90 + 20 = 24.4, so 10 units past the crossing
  // (0.41) are enough. The flag holds until the next Start, so moving back and forth in one hold
  // does not toggle again.
  if (a >= 0.4 && toggleMode_ && !togglePerformed_) {
    gesturelog::line(LogLevel::Info, kClassName, "-- reached threshold, injecting notification center toggle.");
    if (auto* desktop = desktopCommands()) input::QBInjector::injectNotificationCenterToggle(*desktop);
    togglePerformed_ = true;
  }
  lastEventTime_ = t;
  lastVelocity_ = v;
  gesturelog::line(LogLevel::Trace, kClassName,
                   "[QBGestureHandlerOpenCloseNotifications::onGestureDxDy] - dx = %d, sigmaX = %d event_type = %d, "
                   "gen_state = %d, progress = %f, velocity = %f",
                   d, sigmaX_, eventType, phase, p, v);
  if (toggleMode_ || !injector_) return;
  const double f = factor();
  // Distance and velocity are divided by the same factor as the progress, so all three are in
  // fractions of a full swipe.
  injector_->InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
      31, 27, 0, t, t, {}, 0, phase, 0, closing_ ? 1 : 9, d / f, 0, p, v / f, 0, d / f, 0);
}

void QBGestureHandlerOpenCloseNotifications::stopPendingGesture() {
  gesturelog::line(LogLevel::Trace, kClassName, "[QBGestureHandlerOpenCloseNotifications stopPendingGesture]");
  onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 0, gesturetype::kEnd, 0, 0, 0, 0, 0);
}
