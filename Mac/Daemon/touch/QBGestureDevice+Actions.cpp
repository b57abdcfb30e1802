// What a gesture device does with each gesture record: clicks and drags through the
// driver, pointer motion, zoom, rotation, swipes, double-tap actions and the system
// gesture preferences kept out of the way while a gesture runs.
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "Mac/Daemon/touch/QBGestureSync.h"
#include "Mac/Daemon/touch/QBGestureSync2.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureDevice";
using namespace gesture;

// Phase codes handed to the injector, by record status; 0: the record is ignored.
int phaseOf(uint32_t status) {
  switch (status) {
    case gestureStarted: return 1;
    case gestureOngoing: return 2;
    case gestureStopped: return 4;
    case gestureCancelled: return 8;
    default: return 0;
  }
}

// Logger codes of the driver's button posts.
constexpr uint8_t kLogPrimaryDown = 17, kLogPrimaryUp = 16, kLogSecondaryDown = 34, kLogSecondaryUp = 32;

}  // namespace

// Posting and logging are independent: with driverPost false, or without a driver, the button
// change still reaches the logger. That is how a drag in playback mode is recorded without
// pressing the real button.
void QBGestureDevice::postPrimary(bool down, uint64_t time, bool driverPost, bool locked) {
  if (driverPost && haveDriver("handleGesture")) {
    if (locked)
      driver_->postMouseButtonLockState(1, down ? 1 : 0);
    else
      driver_->postMouseButtonState(1, down ? 1 : 0);
  }
  if (logger_) logger_->logDriverMouseActionButtonsXYTime(down ? kLogPrimaryDown : kLogPrimaryUp, 0, 0, time);
}

// Each record passes through three stages: the system's own gestures are synchronized, the gesture
// is carried out, and the phase is stored for the next record. p goes by reference to handleSwipe
// and handleEdgeSwipes, which may turn a stop (4) into a cancel (8), and the stored phase is the
// changed one.
void QBGestureDevice::handleGestureActiontimeFingertimeFingersFingercount(const GestureInfo& info, uint64_t actionTime,
                                                                         uint64_t fingerTime,
                                                                         std::span<const TouchPoint> fingers,
                                                                         int fingerCount) {
  int p = phaseOf(info.status);
  // Leaves previousGenState alone, so an ignored record between a start and its first ongoing
  // record does not hide that transition from handleSwipe.
  if (p == 0) return;
  const bool started = info.status == gestureStarted;
  const bool stopped = info.status == gestureStopped;
  const bool ended = stopped || info.status == gestureCancelled;
  const uint32_t g = info.gestureId;

  // Step 1: the system's own gestures, for every gesture.
  if (started && fingerCount > 0) {
    if (g == Gesture4FingerSpreadPinch && _spreadPinchGestureSync109)
      _spreadPinchGestureSync109->UpdateWithSpreadWithPinch(bLocalGestureShowDesktop, bLocalGestureLaunchpad);
    // Needs at least one finger at the start, while the restore in the other branch runs at every
    // stop or cancel, whatever the finger count.
    env_.dockSync.Update();
    env_.pageSwipe.setAppCurtainSwipe(bLocalAppCurtainSwipe);
  } else if (ended) {
    if (g == Gesture4FingerSpreadPinch && _spreadPinchGestureSync109) {
      // A setting of 0 selects the default of 60.0.
      const int64_t after = env_.integerDefault("com.corvane.trackpad.RestoreSpreadPinchAfter");
      _spreadPinchGestureSync109->RestoreAfter(after != 0 ? static_cast<double>(after) : 60.0);
    }
    env_.dockSync.Restore();
    env_.pageSwipe.Restore();
  }

  // Step 2: the gesture.
  switch (g) {
    case GestureTapClick:
    case Gesture2Fingers3rdFingerTap:
    case Gesture3Fingers4thFingerTap:
      if (started) {
        corv::trace(kTag, 3, "Injecting primary button click");
        postPrimary(true, actionTime, true, false);
      } else if (stopped) {
        corv::trace(kTag, 3, "Injecting primary button release");
        postPrimary(false, actionTime, true, false);
      }
      break;
    case Gesture1FingerCursor:
      // Skipped when the driver already makes pointer motion from the touches, since the pointer
      // would otherwise move twice.
      if (!hasDriverConvertingTouchDataToMouseMotion && injector_) {
        const auto motion = [this](double delta) {
          // Speeds up larger movements. When unit_ times delta is 0.05, the base is 10 and the
          // result about 15.8, cut to 15; a base below 1 comes out as 0. The power is taken of the
          // absolute value and the sign put back, because a negative base with exponent 1.2 gives
          // NaN.
          const double m = std::copysign(std::pow(200.0 * unit_ * std::fabs(delta), 1.2), delta);
          return std::trunc(m);
        };
        const int type = injector_->primaryButtonDown() ? 6 : 5;
        injector_->InjectMouseRelativeEvent(-motion(info.deltaX), motion(info.deltaY), type);
      }
      break;
    case GestureTapDrag:
    case Gesture3FingerDrag: {
      // The lock variant is kept for a tap drag without delay; a three-finger drag posts the plain
      // button state.
      const bool locked = g == GestureTapDrag && !bTapDragDelayed;
      if (started) {
        corv::trace(kTag, 3, "Injecting primary button click");
        postPrimary(true, actionTime, !playbackMode, locked);
      } else if (stopped) {
        corv::trace(kTag, 3, "Injecting primary button release");
        postPrimary(false, actionTime, !playbackMode, locked);
      }
      break;
    }
    case GesturePanScroll:
      // Decided once at the start and kept for the whole gesture, so a scroll that later turns
      // vertical goes on closing the notification center. The flag is shared with
      // handleEdgeSwipes.
      if (started)
        mNotificationCenterClosingRightSwipeInProgress = bEdgeSwipeEnabled && std::fabs(info.deltaX) > std::fabs(info.deltaY) &&
                                                         injector_ && injector_->isNotificationCenterOpen();
      if (mNotificationCenterClosingRightSwipeInProgress) {
        // The flag is set after injector_ was found non-null, so this branch uses the injector
        // without another test.
        double& a = mNotificationCenterClosingRightSwipeProgress;
        // Scroll records carry steps, not a position, so the progress is summed here and begins
        // afresh with each start.
        a = started ? info.deltaX : a + info.deltaX;
        const double d = 0.35 * width_;
        // Looks ahead by 0.3 of the velocity and cancels when less than half the distance would be
        // covered. With width_ 100 and unit_ 1 the distance is 35: a sum of 10 with velocity 20
        // gives 16/35, about 0.46, and cancels, while velocity 30 gives about 0.54 and completes.
        if (stopped && (a + 0.3 * info.velocityX) * unit_ / d < 0.5) p = 8;
        injector_->InjectEvent(31, 27, 0, actionTime, fingerTime, fingers, fingerCount, p, 0, 1,
                               info.deltaX * unit_ / d, info.deltaY * unit_ / d, a * unit_ / d,
                               info.velocityX * unit_ / d, info.velocityY * unit_ / d, info.deltaX, info.deltaY);
        corv::trace(kTag, 3, "closing edge swipe progress = %f", a);
      } else if (bScrollingEnabled) {
        handleScroll(info, p, actionTime, fingerTime, fingers, fingerCount);
      }
      break;
    case Gesture2FingerSpreadPinch: {
      // Strengthens larger factors and keeps the sign: 0.5 becomes 0.75 and -0.5 becomes -0.75.
      const double scale = (std::fabs(info.zoomFactor) + 1) * info.zoomFactor;
      corv::trace(kTag, 3, "Gesture2FingerSpreadPinch scaleFactor = %f", scale);
      if (injector_)
        injector_->InjectZoom(actionTime, fingerTime, fingers, fingerCount, p,
                              info.initialDirection == directionExpand ? 16 : 32, scale, info.x, info.y);
      break;
    }
    case GestureRotate:
      if (injector_)
        injector_->InjectRotate(actionTime, fingerTime, fingers, fingerCount, p,
                                info.initialDirection == directionCW ? 64 : 128, info.angle, info.x, info.y);
      break;
    case Gesture3FingerDoubleTap:
    case Gesture3FingerSingleTap:
      // Acts on the start alone, so the later records of the same tap do not open the lookup
      // again.
      if (started && threeFingerDoubleTapAction == kActionLookUp && injector_) {
        corv::trace(kTag, 3, "injecting dictionary lookup");
        injector_->InjectDictionaryLookup();
      }
      break;
    case Gesture3FingerVerticalSwipe:
    case Gesture4FingerVerticalSwipe:
    case Gesture3FingerHorizontalSwipe:
    case Gesture2FingerHorizontalSwipe:
    case Gesture4FingerHorizontalSwipe:
    case Gesture4FingerSpreadPinch:
      handleSwipe(info, p, actionTime, fingerTime, fingers, fingerCount);
      break;
    case Gesture2FingerDoubleTap:
      // A primary double click set for two fingers is replaced by kActionNone, for which
      // performAction has no case, so nothing is injected.
      if (started) performAction(twoFingerDoubleTapAction == kActionPrimaryDoubleClick ? kActionNone : twoFingerDoubleTapAction,
                                 info, actionTime, fingerTime, fingers, fingerCount);
      break;
    case Gesture1FingerDoubleTap:
      if (started) performAction(oneFingerDoubleTapAction, info, actionTime, fingerTime, fingers, fingerCount);
      break;
    case GestureFlick:
      // handleFlick is given the record's own status, not the phase code the other handlers work
      // with.
      handleFlick(info, info.status, actionTime, fingers, fingerCount);
      break;
    case Gesture2FingerEdgeSwipe:
      handleEdgeSwipes(info, p, actionTime, fingerTime, fingers, fingerCount);
      break;
    case Gesture2FingerSingleTap:
      if (started) {
        corv::trace(kTag, 3, "Injecting secondary button click");
        // In playback mode the secondary button is logged but not posted.
        if (!playbackMode && haveDriver("handleGesture")) driver_->postMouseButtonState(2, 1);
        if (logger_) logger_->logDriverMouseActionButtonsXYTime(kLogSecondaryDown, 0, 0, actionTime);
      } else if (stopped) {
        corv::trace(kTag, 3, "Injecting secondary button release");
        if (!playbackMode && haveDriver("handleGesture")) driver_->postMouseButtonState(2, 0);
        if (logger_) logger_->logDriverMouseActionButtonsXYTime(kLogSecondaryUp, 0, 0, actionTime);
      }
      break;
    case Gesture1FingerPanScroll:
    case Gesture2FingerVerticalSwipe:
      handleScroll(info, p, actionTime, fingerTime, fingers, fingerCount);
      break;
    default:
      break;
  }
  // Must come after the switch: handleSwipe compares the current record with the phase of the one
  // before it.
  previousGenState = p;
}

// Sends vertical swipes, four-finger pinches and horizontal swipes to the injector as one kind of
// event with different codes. Without an injector it returns with p unchanged.
void QBGestureDevice::handleSwipe(const GestureInfo& info, int& p, uint64_t actionTime, uint64_t fingerTime,
                                  std::span<const TouchPoint> fingers, int fingerCount) {
  if (!injector_) return;
  const uint32_t g = info.gestureId;
  const bool started = info.status == gestureStarted;
  // The direction mask goes out with the first ongoing record after a start and is 0 in the
  // others. For start, ongoing, ongoing, stop, the second record alone carries it.
  const bool firstOngoing = info.status == gestureOngoing && previousGenState == 1;
  // Distances are handed on as fractions of 0.6 of the width: with width_ 100 and unit_ 1, a delta
  // of 30 becomes 0.5.
  const double d = 0.6 * width_;
  const auto scaled = [this, d](double v) { return v * unit_ / d; };

  if (g == Gesture3FingerVerticalSwipe || g == Gesture4FingerVerticalSwipe) {
    const unsigned sel = info.initialDirection == directionUp ? 1 : info.initialDirection == directionDown ? 2 : 0;
    // Done before the start event is injected, so the Dock's pair of settings is handled before
    // the swipe arrives.
    if (started)
      env_.dockSync.ModifyCombinedValue1Value2(QBGestureSync::kPairMissionControlAppExpose, bLocalGestureMissionControl,
                                               bLocalGestureAppExpose);
    // The vertical swipe passes its progress with the sign reversed; the pinch and the horizontal
    // swipe below keep it.
    injector_->InjectEvent(30, 23, 0, actionTime, fingerTime, fingers, fingerCount, p, firstOngoing ? sel : 0, 2,
                           scaled(info.deltaX), scaled(info.deltaY), -info.progress * unit_ / d,
                           scaled(info.velocityX), scaled(info.velocityY), info.x, info.y);
    return;
  }
  if (g == Gesture4FingerSpreadPinch) {
    bool mask = false;
    if (info.status == gestureOngoing) {
      p = 2;
      mask = previousGenState == 1;
    } else if (info.status == gestureStopped) {
      // Tests the raw progress, not the scaled one: a stop at 0.2 or -0.2 is turned into a cancel,
      // one at 0.5 completes.
      const bool small = (info.progress > 0 && info.progress < 0.3) || (info.progress < 0 && info.progress > -0.3);
      p = small ? 8 : 4;
    }
    const unsigned swipeMask = mask ? (info.initialDirection == directionExpand ? 16u : 32u) : 0u;
    injector_->InjectEvent(30, 23, 0, actionTime, fingerTime, fingers, fingerCount, p, swipeMask, 3,
                           scaled(info.deltaX), scaled(info.deltaY), scaled(info.progress), scaled(info.velocityX),
                           scaled(info.velocityY), info.x, info.y);
    return;
  }
  // Horizontal: between pages (with the page swipe on, not four fingers) or spaces.
  const unsigned swipeMask =
      firstOngoing ? (info.initialDirection == directionLeft ? 4u : info.initialDirection == directionRight ? 8u : 0u) : 0u;
  const bool navigation = bNavSwipe && g != Gesture4FingerHorizontalSwipe;
  injector_->InjectEvent(navigation ? 29 : 30, navigation ? 16 : 23, 0, actionTime, fingerTime, fingers, fingerCount, p,
                         swipeMask, 1, scaled(info.deltaX), scaled(info.deltaY), scaled(info.progress),
                         scaled(info.velocityX), scaled(info.velocityY), info.deltaX, info.deltaY);
}

// Works in one of two ways: by default each record is passed on as an event with its progress,
// while in toggle mode a single toggle is sent once the swipe is long enough.
void QBGestureDevice::handleEdgeSwipes(const GestureInfo& info, int& p, uint64_t actionTime, uint64_t fingerTime,
                                       std::span<const TouchPoint> fingers, int fingerCount) {
  if (!bEdgeSwipeEnabled || !injector_) return;
  const double d = 0.35 * width_;
  // Both flags hold for the whole swipe. Asking about the notification center again later could
  // give another answer once the swipe has begun to move it.
  if (info.status == gestureStarted) {
    _togglePerformed = false;
    mNotificationCenterClosingRightSwipeInProgress = injector_->isNotificationCenterOpen();
  }
  // Opening counts as negative progress and completes at -0.5 or beyond. With a distance of 35,
  // progress -15 and velocity -10 give -18/35, about -0.51, and the stop stands; with velocity 0
  // it is about -0.43 and becomes a cancel. If the center was open at the start, a stop is sent as
  // a cancel whatever the progress.
  if (info.status == gestureStopped &&
      (mNotificationCenterClosingRightSwipeInProgress || (info.progress + 0.3 * info.velocityX) * unit_ / d > -0.5))
    p = 8;
  corv::trace(kTag, 3, "edge swipe progress=%f", info.progress);
  if (_toggleMode) {
    // Past half the distance, in either direction, the toggle is sent once; _togglePerformed
    // blocks repeats until the next start.
    if (std::fabs(info.progress) * unit_ / d > 0.5 && !_togglePerformed) {
      _togglePerformed = true;
      corv::trace(kTag, 3, "-- reached threshold, injecting notification center toggle.");
      injector_->injectNotificationCenterToggle();
    }
    return;
  }
  injector_->InjectEvent(31, 27, 0, actionTime, fingerTime, fingers, fingerCount, p, 0,
                         mNotificationCenterClosingRightSwipeInProgress ? 1 : 9, info.deltaX * unit_ / d,
                         info.deltaY * unit_ / d, info.progress * unit_ / d, info.velocityX * unit_ / d,
                         info.velocityY * unit_ / d, info.deltaX, info.deltaY);
}

// Dock actions and the lookup are tried first, and the switch handles what they do not claim.
// Values without a case do nothing.
void QBGestureDevice::performAction(int action, const GestureInfo& info, uint64_t actionTime, uint64_t fingerTime,
                                    std::span<const TouchPoint> fingers, int fingerCount) {
  if (performDockActionOrLookUp(action)) return;
  switch (action) {
    case kActionSmartZoom:
      corv::trace(kTag, 3, "injecting zoom toggle");
      if (injector_)
        injector_->InjectEvent(29, 22, 0, actionTime, fingerTime, fingers, fingerCount, 0, 0, 0, 0, 0, 0, 0, 0, info.x,
                               info.y);
      break;
    case kActionPrimaryDoubleClick:
      corv::trace(kTag, 3, "Injecting primary button double click");
      // The driver gets two complete press and release pairs, and the logger records all four
      // changes with the same time.
      for (int i = 0; i < 2; ++i) {
        postPrimary(true, actionTime, true, false);
        postPrimary(false, actionTime, true, false);
      }
      break;
    default:
      break;
  }
}

// True means the action belongs to this group, even if no injector was there to carry it out, so
// that performAction does not look further.
bool QBGestureDevice::performDockActionOrLookUp(int action) {
  switch (action) {
    case kActionMissionControl: dockExecuteMissionControl(); return true;
    case kActionAppExpose: dockExecuteAppExpose(); return true;
    case kActionLaunchpad: dockExecuteLaunchpad(); return true;
    case kActionShowDesktop: dockExecuteShowDesktop(); return true;
    case kActionLookUp:
      if (injector_) injector_->InjectDictionaryLookup();
      return true;
    default: return false;
  }
}

// The Dock synchronizer gets the first try and the injector is used when it returns false. The
// index must be the same in both calls: 0 here, then 1, 2 and 3 for App Expose, Show Desktop and
// Launchpad.
void QBGestureDevice::dockExecuteMissionControl() {
  if (!env_.dockSync.ExecuteOnTapActions(0) && injector_) injector_->InjectDockAction(0);
}
void QBGestureDevice::dockExecuteAppExpose() {
  if (!env_.dockSync.ExecuteOnTapActions(1) && injector_) injector_->InjectDockAction(1);
}
void QBGestureDevice::dockExecuteShowDesktop() {
  if (!env_.dockSync.ExecuteOnTapActions(2) && injector_) injector_->InjectDockAction(2);
}
void QBGestureDevice::dockExecuteLaunchpad() {
  if (!env_.dockSync.ExecuteOnTapActions(3) && injector_) injector_->InjectDockAction(3);
}
// Unlike the four above, this goes straight to the injector without asking the Dock synchronizer.
void QBGestureDevice::dockExecuteSmartZoom() {
  if (injector_) injector_->InjectSmartZoom();
}

}  // namespace touch
