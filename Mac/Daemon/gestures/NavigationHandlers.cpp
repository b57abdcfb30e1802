/*
 * Turns movement of a held gesture button into desktop, application and media commands, and a
 * short press without a step into one more command. Events enter through the long onGesture
 * method, which applies the timing rules by restarting the accumulation and then passes the event
 * to the base class; the direction methods and onGestureEnded do the injecting. The direction
 * methods leave time stamps that the movement code reads on later events, which is how one command
 * holds back the next. The three handlers differ in what a restart does with the current event and
 * in which commands start the spacing.
 */
#include "Mac/Daemon/gestures/NavigationHandlers.h"

#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/GestureSettings.h"
#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/QBInjector.h"

using gesturelog::LogLevel;
using input::QBInjector;

namespace {
// Inclusive limit: movement at exactly 400 ms after the stamp is still too early.
constexpr std::int64_t kSwipeSpacingMs = 400;
constexpr std::int64_t kMotionGapMs = 201;
// Also inclusive: a press of exactly 500 ms still counts as short, 501 ms does not.
constexpr std::int64_t kShortPressMs = 500;
}  // namespace

// Runs before the base class handles the current event, so it sees the axis locks as they stand at
// that point. The caller's flag limits it to one record per gesture and must be cleared at the
// start event.
void countNavigationGesture(QBGestureHandlerDiscreteBase& handler, bool& midGesture, unsigned gesture,
                            const char* name) {
  if (!handler.gestureStarted() || !(handler.horizontalLocked() || handler.verticalLocked()) || midGesture) return;
  // Set before the thumbwheel and device tests, so a gesture that is not recorded is not looked at
  // again either.
  midGesture = true;
  GestureDevice* device = handler.dravikDevice();
  if (gesture == gestureid::kThumbwheel || !device) return;
  device->gesturePerformed(name, gestureAnalyticsContext(device, gesture));
}

// ---- 400 ----

void QB650xGesture_WindowsNavigation::setupDevicePidDictContext(GestureDevice* device,
                                                                const plist::Dictionary& settings, int context) {
  // The base setup goes first so that the directions and inversion set here are applied on top of
  // it.
  QBGestureHandlerDiscreteBase::setupDevicePidDictContext(device, settings, context);
  setAllowedDirectionsHorizontalVertical(true, true);
  setInvertedHorizontal(scrollNaturalSetting(settings, kClassName));
}

plist::Value QB650xGesture_WindowsNavigation::gestureProperties() const {
  return plist::Value::dict({{"delayApplicationDetectionForVantor", true}});
}

void QB650xGesture_WindowsNavigation::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(
    unsigned index, unsigned gesture, int eventType, int period, int dx, int dy, int dist, int angle) {
  if (eventType == gesturetype::kStart) {
    lastMouseEventInNs_ = nowNs();
    // The timing rules below hold only for trigger style 0, where commands come during the
    // movement. With another style the command is sent from onGestureStarted, and restarting the
    // accumulation here would disturb that.
    midGesture_ = false;
  } else if (eventType == gesturetype::kMovement && triggerStyle() == 0) {
    const std::int64_t sinceSwipe = msSince(lastSwipeStartedTimeInNs_);
    if (sinceSwipe <= kSwipeSpacingMs) {
      gesturelog::line(LogLevel::Trace, kClassName,
                       "-- too close to last swipe (%d ms). Don't contribute accumulated deltas yet. Deltas = (%d, %d)",
                       static_cast<int>(sinceSwipe), dx, dy);
      // No return follows: after the restart this event still reaches the base class. With a swipe
      // stamped at 0 ms, movement at 350 ms restarts the accumulation and movement at 450 ms adds
      // to it.
      allowGestureToRestart();
    }
    // The gap has to be read before the stamp is renewed, or it would come out as zero. Movements
    // at 0, 150 and 360 ms give gaps of 150 and 210 ms, and the second one restarts the
    // accumulation.
    const std::int64_t m = msSince(lastMouseEventInNs_);
    lastMouseEventInNs_ = nowNs();
    if (m >= kMotionGapMs) {
      gesturelog::line(LogLevel::Trace, kClassName,
                       "-- too much time (%d ms) since last mouse motion. Resetting the accumulated deltas.",
                       static_cast<int>(m));
      allowGestureToRestart();
    }
  }
  countNavigationGesture(*this, midGesture_, gesture, "WindowsNavigationGesture");
  QBGestureHandlerDiscreteBase::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period, dx,
                                                                                dy, dist, angle);
}

void QB650xGesture_WindowsNavigation::onUpActionWithPreviousDirection(int) {
  // Stamped even when there are no desktop commands to inject into, so the 400 ms spacing begins
  // either way.
  lastSwipeStartedTimeInNs_ = nowNs();
  if (auto* desktop = desktopCommands()) QBInjector::InjectMissionControl(*desktop);
  if (triggerStyle() == 0) {
    // Up and down ask for a pause as well as a restart. Left and right only restart, so a
    // continued hold can go on from desktop to desktop once the spacing has passed.
    requirePause();
    allowGestureToRestart();
  }
}

void QB650xGesture_WindowsNavigation::onDownActionWithPreviousDirection(int) {
  lastSwipeStartedTimeInNs_ = nowNs();
  if (auto* desktop = desktopCommands()) QBInjector::InjectAppExpose(*desktop);
  if (triggerStyle() == 0) {
    requirePause();
    allowGestureToRestart();
  }
}

void QB650xGesture_WindowsNavigation::onLeftActionWithPreviousDirection(int) {
  // The previous direction is ignored by all four direction methods, which is why onGestureStarted
  // can pass 0.
  lastSwipeStartedTimeInNs_ = nowNs();
  if (auto* desktop = desktopCommands()) QBInjector::InjectMoveToLeftSpace(*desktop, *outputQueue());
  if (triggerStyle() == 0) allowGestureToRestart();
}

void QB650xGesture_WindowsNavigation::onRightActionWithPreviousDirection(int) {
  lastSwipeStartedTimeInNs_ = nowNs();
  if (auto* desktop = desktopCommands()) QBInjector::InjectMoveToRightSpace(*desktop, *outputQueue());
  if (triggerStyle() == 0) allowGestureToRestart();
}

void QB650xGesture_WindowsNavigation::onGestureStarted() {
  QBGestureHandlerDiscreteBase::onGestureStarted();
  // Style 0 sends its commands from the direction callbacks during movement. For the other styles
  // this is the place where the command goes out, chosen by the sign of the accumulated sums: (12,
  // 0) sends right, (0, -12) sends down, and a zero sum sends nothing for its axis.
  if (triggerStyle() == 0) return;
  if (sigmaDx() > 0) onRightActionWithPreviousDirection(0);
  if (sigmaDx() < 0) onLeftActionWithPreviousDirection(0);
  if (sigmaDy() > 0) onUpActionWithPreviousDirection(0);
  if (sigmaDy() < 0) onDownActionWithPreviousDirection(0);
}

void QB650xGesture_WindowsNavigation::onGestureEnded() {
  QBGestureHandlerDiscreteBase::onGestureEnded();
  // A gesture that has already produced a step must not also count as a button press when it is
  // released.
  if (thresholdReachedAtLeastOnce()) return;
  const std::int64_t d = buttonPressDurationInMs();
  gesturelog::line(LogLevel::Trace, kClassName, "-- gesture button was pressed for %d ms", static_cast<int>(d));
  if (d > kShortPressMs) return;
  // A press from the virtual gesture button is logged and dropped here; its movements are not
  // affected by this test.
  if (gid() == gestureid::kVirtualGestureButton) {
    gesturelog::line(LogLevel::Error, kClassName, "===> Received button press for VirtualGestureButton! IGNORING it.");
    return;
  }
  gesturelog::line(LogLevel::Info, kClassName, "[QB650xGesture_WindowsNavigation onGestureEnded] - executing button action");
  if (auto* desktop = desktopCommands()) QBInjector::InjectMissionControl(*desktop);
}

// ---- 401 ----

void QB650xGesture_MediaControl::setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings,
                                                           int context) {
  QBGestureHandlerDiscreteBase::setupDevicePidDictContext(device, settings, context);
  // No inversion is set here, unlike in the two other handlers: left and right do not follow the
  // natural scrolling setting.
  setAllowedDirectionsHorizontalVertical(true, true);
}

// Here both timing rules return early, so an event that breaks one is dropped whole: it is not
// recorded and the base class does not see it. They apply without regard to the trigger style.
void QB650xGesture_MediaControl::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture,
                                                                                  int eventType, int period, int dx,
                                                                                  int dy, int dist, int angle) {
  if (eventType == gesturetype::kStart) {
    lastMouseEventInNs_ = nowNs();
    midGesture_ = false;
  } else if (eventType == gesturetype::kMovement) {
    const std::int64_t sinceTrack = msSince(lastHorizontalActionStartedTimeInNs_);
    if (sinceTrack <= kSwipeSpacingMs) {
      gesturelog::line(LogLevel::Trace, kClassName,
                       "-- too close to last swipe (%d ms). Don't contribute accumulated deltas yet.",
                       static_cast<int>(sinceTrack));
      allowGestureToRestart();
      // Returns before the motion stamp is renewed, which lengthens the wait a little. With a
      // track command and the last motion stamp both at 0 ms, movements up to 400 ms are dropped
      // here; one at 410 ms then shows a gap of 410 ms and is dropped below, but renews the stamp,
      // and the one at 420 ms counts.
      return;
    }
    const std::int64_t m = msSince(lastMouseEventInNs_);
    lastMouseEventInNs_ = nowNs();
    if (m >= kMotionGapMs) {
      gesturelog::line(LogLevel::Trace, kClassName,
                       "-- too much time (%d ms) since last mouse motion. Resetting the accumulated deltas.",
                       static_cast<int>(m));
      allowGestureToRestart();
      return;
    }
  }
  countNavigationGesture(*this, midGesture_, gesture, "MediaControlGesture");
  QBGestureHandlerDiscreteBase::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period, dx,
                                                                                dy, dist, angle);
}

void QB650xGesture_MediaControl::onUpActionWithPreviousDirection(int) {
  // Puts the stamp back to its initial value: volume steps do not start the 400 ms spacing, so a
  // steady movement can change the volume repeatedly. The down step does the same.
  lastHorizontalActionStartedTimeInNs_ = 0;
  gesturelog::line(LogLevel::Info, kClassName, "QB650xGesture_MediaControl::injectVolumeControl(%s)", "up");
  if (auto* queue = outputQueue()) input::IOHIDSystemUtils::postAuxKey(*queue, 0);
  allowGestureToRestart();
}

void QB650xGesture_MediaControl::onDownActionWithPreviousDirection(int) {
  lastHorizontalActionStartedTimeInNs_ = 0;
  gesturelog::line(LogLevel::Info, kClassName, "QB650xGesture_MediaControl::injectVolumeControl(%s)", "down");
  if (auto* queue = outputQueue()) input::IOHIDSystemUtils::postAuxKey(*queue, 1);
  allowGestureToRestart();
}

void QB650xGesture_MediaControl::onLeftActionWithPreviousDirection(int) {
  // Starts the spacing that keeps one flick from skipping several tracks.
  lastHorizontalActionStartedTimeInNs_ = nowNs();
  gesturelog::line(LogLevel::Info, kClassName, "QB650xGesture_MediaControl::injectPrevious");
  if (auto* queue = outputQueue()) input::IOHIDSystemUtils::postAuxKey(*queue, 18);
  allowGestureToRestart();
}

void QB650xGesture_MediaControl::onRightActionWithPreviousDirection(int) {
  lastHorizontalActionStartedTimeInNs_ = nowNs();
  gesturelog::line(LogLevel::Info, kClassName, "QB650xGesture_MediaControl::injectNext");
  if (auto* queue = outputQueue()) input::IOHIDSystemUtils::postAuxKey(*queue, 17);
  allowGestureToRestart();
}

void QB650xGesture_MediaControl::onGestureEnded() {
  QBGestureHandlerDiscreteBase::onGestureEnded();
  // A short press counts only when no step was taken in the gesture: a flick gives its
  // track command alone.
  if (thresholdReachedAtLeastOnce()) return;
  const std::int64_t d = buttonPressDurationInMs();
  gesturelog::line(LogLevel::Trace, kClassName, "-- gesture button was pressed for %d ms", static_cast<int>(d));
  if (d > kShortPressMs) return;
  gesturelog::line(LogLevel::Info, kClassName, "[QB650xGesture_MediaControl onGestureEnded] - executing Play/Pause action.");
  gesturelog::line(LogLevel::Info, kClassName, "QB650xGesture_MediaControl::injectPlayPause");
  if (auto* queue = outputQueue()) input::IOHIDSystemUtils::postAuxKey(*queue, 16);
}

// ---- 403 ----

void QB650xGesture_AppNavigation::setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings,
                                                            int context) {
  QBGestureHandlerSwipeBetweenApps::setupDevicePidDictContext(device, settings, context);
  setAllowedDirectionsHorizontalVertical(true, true);
  setInvertedHorizontal(scrollNaturalSetting(settings, kClassName));
}

// Unlike in the other handlers, the gap rule applies only while no axis is locked, so resting in
// the middle of a locked swipe does not throw away its progress. The stamp is not renewed during
// the lock either.
void QB650xGesture_AppNavigation::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture,
                                                                                   int eventType, int period, int dx,
                                                                                   int dy, int dist, int angle) {
  if (eventType == gesturetype::kStart) {
    lastMouseEventInNs_ = nowNs();
    midGesture_ = false;
  } else if (eventType == gesturetype::kMovement && msSince(lastSwipeStartedTimeInNs_) <= kSwipeSpacingMs) {
    gesturelog::line(LogLevel::Trace, kClassName,
                     "-- too close to last swipe (%d ms). Don't contribute accumulated deltas yet. Deltas = (%d, %d)",
                     static_cast<int>(msSince(lastSwipeStartedTimeInNs_)), dx, dy);
    allowGestureToRestart();
  }
  // Not limited to movement events. At a start event the stamp has just been set, so the gap is
  // about zero and nothing restarts.
  if (!horizontalLocked() && !verticalLocked()) {
    const std::int64_t m = msSince(lastMouseEventInNs_);
    lastMouseEventInNs_ = nowNs();
    if (m >= kMotionGapMs) {
      gesturelog::line(LogLevel::Trace, kClassName,
                       "-- too much time (%d ms) since last mouse motion. Resetting the accumulated deltas.",
                       static_cast<int>(m));
      allowGestureToRestart();
    }
  }
  countNavigationGesture(*this, midGesture_, gesture, "AppNavigationGesture");
  QBGestureHandlerSwipeBetweenApps::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType,
                                                                                    period, dx, dy, dist, angle);
}

// Only up and down are replaced; left and right stay with the base class. There is no restart here
// as in WindowsNavigation: the movement handler does it for movement in the next 400 ms.
void QB650xGesture_AppNavigation::onUpActionWithPreviousDirection(int) {
  lastSwipeStartedTimeInNs_ = nowNs();
  if (auto* desktop = desktopCommands()) QBInjector::InjectMissionControl(*desktop);
  requirePause();
}

void QB650xGesture_AppNavigation::onDownActionWithPreviousDirection(int) {
  lastSwipeStartedTimeInNs_ = nowNs();
  if (auto* desktop = desktopCommands()) QBInjector::InjectAppExpose(*desktop);
  requirePause();
}

void QB650xGesture_AppNavigation::onGestureEnded() {
  QBGestureHandlerSwipeBetweenApps::onGestureEnded();
  // Both tests come after the base class has ended its own gesture, so a swipe under way is closed
  // even when no button action follows.
  if (thresholdReachedAtLeastOnce() || buttonPressDurationInMs() > kShortPressMs) return;
  gesturelog::line(LogLevel::Info, kClassName, "[QB650xGesture_AppNavigation onGestureEnded] - executing button action");
  if (auto* desktop = desktopCommands()) QBInjector::InjectLaunchpad(*desktop);
}
