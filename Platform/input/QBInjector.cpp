#include "Platform/input/QBInjector.h"

#include <linux/input-event-codes.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "Platform/input/DesktopCommands.h"
#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/KeyTables.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"

namespace input {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kButtons[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};

// Wheel units: 10 pixels make a line, a line is 120 on the high-resolution axes.
constexpr int32_t kHiResPerPixel = 120 / 10;

template <typename... Args>
void trace(const char* format, Args... args) {
  char line[200];
  std::snprintf(line, sizeof line, format, args...);
  log(LogLevel::Trace, "QBInjector", line);
}

void trace(const char* text) { log(LogLevel::Trace, "QBInjector", text); }

double sign(double value) { return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0; }

// Quartz mouse event types that press or release a button, and the button's number.
struct MouseButtonEvent {
  int eventType;
  int button;
  bool down;
};
constexpr MouseButtonEvent kMouseButtonEvents[] = {
  {1, 0, true}, {2, 0, false}, {3, 1, true}, {4, 1, false}, {25, 2, true}, {26, 2, false},
};

GestureEvent fingerGesture(GestureKind kind, uint64_t actionTime, uint64_t fingerTime,
                           std::span<const TouchPoint> fingers, int fingerCount, int state, unsigned swipeMask,
                           double cx, double cy) {
  GestureEvent event;
  event.kind = kind;
  event.actionTime = actionTime;
  event.fingerTime = fingerTime;
  event.fingers.assign(fingers.begin(), fingers.end());
  event.fingerCount = fingerCount;
  event.state = state;
  event.swipeMask = swipeMask;
  event.cx = cx;
  event.cy = cy;
  return event;
}

GestureEvent systemGesture(int type, int subtype, int begend, uint64_t actionTime, uint64_t fingerTime,
                           std::span<const TouchPoint> fingers, int fingerCount, int state, unsigned swipeMask,
                           uint16_t motion, double dx, double dy, double progress, double vx, double vy, double cx,
                           double cy) {
  GestureEvent event = fingerGesture(GestureKind::Event, actionTime, fingerTime, fingers, fingerCount, state,
                                     swipeMask, cx, cy);
  event.type = type;
  event.subtype = subtype;
  event.begend = begend;
  event.motion = motion;
  event.dx = dx;
  event.dy = dy;
  event.progress = progress;
  event.vx = vx;
  event.vy = vy;
  return event;
}

// The desktop layer's answer where it takes the command, else the injector's own chord.
template <typename Chord>
bool performOrPost(DesktopCommands& desktop, DesktopCommand command, Chord chord) {
  if (desktop.handles(command)) return desktop.perform(command);
  return chord();
}

void warnDropped(DesktopCommand command) {
  log(LogLevel::Warning, "QBInjector",
      "the desktop did not carry out " + std::string(desktopCommandName(command)) + ", command dropped");
}

void performDesktopCommand(DesktopCommands& desktop, DesktopCommand command) {
  if (!desktop.handles(command) || !desktop.perform(command)) warnDropped(command);
}

// A workspace switch, said once here when it did not happen; whether it did.
template <typename Chord>
bool switchSpace(DesktopCommands& desktop, DesktopCommand command, Chord chord) {
  const bool switched = performOrPost(desktop, command, chord);
  if (!switched) warnDropped(command);
  return switched;
}

bool moveToSpace(OutputQueue& queue, uint16_t arrowKey) {
  return QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(queue, arrowKey, kFlagControl, true) &&
         QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(queue, arrowKey, kFlagControl, false) &&
         QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(queue, 0x3b, 0, false);
}

// Command+Tab: Tab down, 100 ms, Tab up.
bool commandTab(OutputQueue& queue) {
  return QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(queue, 0x30, kFlagCommand, true) &&
         QBInjector::PostDelay(queue, 100ms) &&
         QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(queue, 0x30, kFlagCommand, false);
}

}  // namespace

bool QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(OutputQueue& queue, uint16_t virtualKey, uint64_t flags,
                                                         bool keyDown) {
  const uint32_t corrected = IOHIDSystemUtils::correctedScanCode(queue, virtualKey);
  const uint16_t key = evdevKeyOfVirtualKey(static_cast<uint16_t>(corrected));
  if (key == kNoEvdevKey) return false;
  return queue.key(VirtualDevice::Keyboard, key, keyDown ? KeyAction::Down : KeyAction::Up,
                   keyDown ? modifiersOfFlags(flags) : ModifierSet{0});
}

bool QBInjector::PostMouseButton(OutputQueue& queue, int button, bool down, uint64_t flags) {
  if (button < 0 || button >= static_cast<int>(std::size(kButtons))) return false;
  return queue.key(VirtualDevice::Pointer, kButtons[button], down ? KeyAction::Down : KeyAction::Up,
                   down ? modifiersOfFlags(flags) : ModifierSet{0});
}

bool QBInjector::PostDelay(OutputQueue& queue, runloop::Duration duration) { return queue.wait(duration); }

bool QBInjector::ReleaseAll(OutputQueue& queue) { return queue.releaseAll(); }

void QBInjector::InjectMissionControl(DesktopCommands& desktop) {
  performDesktopCommand(desktop, DesktopCommand::MissionControl);
}
void QBInjector::InjectAppExpose(DesktopCommands& desktop) {
  performDesktopCommand(desktop, DesktopCommand::AppExpose);
}
void QBInjector::InjectShowDesktop(DesktopCommands& desktop) {
  performDesktopCommand(desktop, DesktopCommand::ShowDesktop);
}
void QBInjector::InjectLaunchpad(DesktopCommands& desktop) {
  performDesktopCommand(desktop, DesktopCommand::Launchpad);
}
void QBInjector::InjectDashboard(DesktopCommands& desktop) {
  performDesktopCommand(desktop, DesktopCommand::Dashboard);
}

void QBInjector::injectNotificationCenterToggle(DesktopCommands& desktop) {
  performDesktopCommand(desktop, DesktopCommand::NotificationCenterToggle);
}

bool QBInjector::isNotificationCenterOpen(DesktopCommands& desktop) { return desktop.isNotificationCenterOpen(); }

bool QBInjector::InjectMoveToLeftSpace(DesktopCommands& desktop, OutputQueue& queue) {
  return switchSpace(desktop, DesktopCommand::MoveToLeftSpace, [&] { return moveToSpace(queue, 0x7b); });
}

bool QBInjector::InjectMoveToRightSpace(DesktopCommands& desktop, OutputQueue& queue) {
  return switchSpace(desktop, DesktopCommand::MoveToRightSpace, [&] { return moveToSpace(queue, 0x7c); });
}

bool QBInjector::InjectMoveToRightApplication(DesktopCommands& desktop, OutputQueue& queue) {
  return performOrPost(desktop, DesktopCommand::MoveToRightApplication, [&] { return commandTab(queue); });
}

QBInjector::QBInjector(double unit, double width, double height, QBGestureLogger* logger,
                       std::shared_ptr<InjectorSharedState> shared, OutputQueue& queue)
    : unit_(unit), width_(width), height_(height), logger_(logger), shared_(std::move(shared)), queue_(queue) {}

void QBInjector::frameStart() {
  std::lock_guard lock(shared_->mutex);
  shared_->sentTouchData = false;
}

void QBInjector::frameEndTimeFingertimeUnitWidthHeightFingersFingercountLogger(
    uint64_t frameTime, uint64_t fingerTime, double unit, double width, double height,
    std::span<const TouchPoint> fingers, int fingerCount, QBGestureLogger* logger) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->sentTouchData) return;
  // The frame's surface and logger are the ones the injector was made with.
  (void)unit, (void)width, (void)height, (void)logger;
  const size_t count = std::min(fingers.size(), static_cast<size_t>(std::max(fingerCount, 0)));
  if (count > 0) {
    double x = 0, y = 0;
    for (size_t i = 0; i < count; ++i) {
      x += fingers[i].x;
      y += fingers[i].y;
    }
    shared_->centerX = x / static_cast<double>(count);
    shared_->centerY = y / static_cast<double>(count);
  }
  InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
      29, 0, 0, frameTime, fingerTime, fingers.first(count), static_cast<int>(count), 0, 0, 0, 0, 0, 0, 0, 0,
      shared_->centerX, shared_->centerY);
}

void QBInjector::InjectMouseRelativeEventXYEventType(double dx, double dy, int eventType) {
  OutputQueue* queue = silentPlayback_ ? nullptr : &queue_;
  if (!queue && !logger_) return;
  double wholeX, wholeY;
  motionRemainderX_ = std::modf(motionRemainderX_ + dx, &wholeX);
  motionRemainderY_ = std::modf(motionRemainderY_ + dy, &wholeY);
  if (logger_)
    logger_->logPointerEvent({eventType, static_cast<int32_t>(wholeX), static_cast<int32_t>(wholeY)});
  if (!queue) return;
  queue->motion(static_cast<int32_t>(wholeX), static_cast<int32_t>(wholeY));
  for (const auto& entry : kMouseButtonEvents) {
    if (entry.eventType == eventType) {
      queue->key(VirtualDevice::Pointer, kButtons[entry.button], entry.down ? KeyAction::Down : KeyAction::Up);
    }
  }
}

void QBInjector::InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(
    double x, double y, double xInches, double yInches, int scrollPhase, int inertia, uint64_t timestamp,
    bool pageswipe, bool applyHysteresis) {
  InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresisYFixedLineFactor(
      x, y, xInches, yInches, scrollPhase, inertia, timestamp, pageswipe, applyHysteresis, 1.0);
}

void QBInjector::InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresisYFixedLineFactor(
    double x, double y, double xInches, double yInches, int scrollPhase, int inertia, uint64_t timestamp,
    bool pageswipe, bool applyHysteresis, double yFixedLineFactor) {
  std::lock_guard lock(shared_->mutex);
  injectScroll(x, y, xInches, yInches, scrollPhase, inertia, timestamp, pageswipe, applyHysteresis,
               yFixedLineFactor);
}

void QBInjector::injectScroll(double x, double y, double xInches, double yInches, int phase, int inertia,
                              uint64_t timestamp, bool pageswipe, bool applyHysteresis, double yFixedLineFactor) {
  InjectorSharedState& shared = *shared_;
  HysteresisSwitch& hysteresis = shared.hysteresisSwitchPhasedUnphased;

  // Direction.
  if (natural_) {
    y = -y;
  } else {
    x = -x;
  }

  // Phase arbitration.
  if (phase == 4) {
    if (!shared.phasedScrollActive) {
      trace("scroll phase 4 does not start phased scroll, discarded");
      return;
    }
  } else if (phase != 0) {
    if (applyHysteresis && hysteresis.doingSecond()) {
      trace("not enough phased scrolling to end unphased scroll yet, so discarding phased scroll");
      return;
    }
    if (phase == 2 && !shared.phasedScrollActive) {
      trace("scroll phase 2 is starting phased scroll, converted to phase 1");
      phase = 1;
    } else if (phase == 1 && shared.phasedScrollActive) {
      trace("scroll phase 1 is continuing phased scroll, converted to phase 2");
      phase = 2;
    }
  } else {
    if (applyHysteresis) {
      trace("progress in unphased scrolling - %f, %f, %f, %f", x, y, xInches, yInches);
      hysteresis.progressSecond(std::fabs(xInches) + std::fabs(yInches));
      if (hysteresis.doingFirst()) {
        trace("not enough unphased scroll to end phased scroll yet, so discarding unphased scroll");
        return;
      }
    }
    if (shared.appswipeActive) {
      trace("ending appswipe due to unphased scroll");
      InjectAppSwipeWithActiontimeEndDeliberateEndHorizontalDxDyXInchesYInches(
          timestamp, true, false, shared.appswipeHorizontal, 0, 0, 0, 0);
    }
    if (shared.phasedScrollActive) {
      trace("ending phased scroll due to unphased scroll");
      injectScroll(0, 0, 0, 0, 4, 0, timestamp, false, applyHysteresis, 1.0);
    }
  }

  if (phase == 0 && inertia == 0 && (shared.inInertiaPhase || shared.phasedScrollActive)) {
    trace("discarding unphased scrolling during inscrollphase=%d ininertia=%d", int(shared.phasedScrollActive),
          int(shared.inInertiaPhase));
    return;
  }

  // Remainders.
  if (inertia == 1 || phase == 1) {
    scrollRemainderX_ = scrollRemainderY_ = 0;
    scrollXLastDir_ = scrollYLastDir_ = 0;
  }
  double wholeX, wholeY;
  scrollRemainderX_ = std::modf(scrollRemainderX_ + x, &wholeX);
  scrollRemainderY_ = std::modf(scrollRemainderY_ + y, &wholeY);
  const auto pixelX = static_cast<int32_t>(wholeX);
  const auto pixelY = static_cast<int32_t>(wholeY);

  if (pixelX == 0 && pixelY == 0) {
    if (inertia == 2 || phase == 1 || phase == 2) return;
  } else if (phase == 1 || phase == 2) {
    shared.phasedScrollActive = true;
    trace("started phased scroll");
  }
  if (phase == 4) {
    shared.phasedScrollActive = false;
    trace("ended phased scroll");
  }
  shared.inInertiaPhase = inertia == 1 || inertia == 2;

  // Direction tracking and accumulation, per axis.
  struct Axis {
    double motion, inches;
    int32_t pixels;
    double& lastDir;
    double& accumulatedPixels;
    double& accumulatedInches;
    double step = 0;
  };
  Axis axes[2] = {
      {x, xInches, pixelX, scrollXLastDir_, scrollXAccumulatedPixelMotion_, scrollXAccumulatedWheelInches_},
      {y, yInches, pixelY, scrollYLastDir_, scrollYAccumulatedPixelMotion_, scrollYAccumulatedWheelInches_},
  };
  for (Axis& axis : axes) {
    if (axis.lastDir == 0 || (axis.motion < 0 && axis.lastDir == 1.0) || (axis.motion >= 0 && axis.lastDir == -1.0)) {
      axis.accumulatedPixels = 0;
      axis.accumulatedInches = 0;
    }
    axis.lastDir = axis.motion < 0 ? -1.0 : 1.0;
    axis.accumulatedPixels += axis.motion;
    axis.accumulatedInches += axis.inches;
  }
  trace("injecting has accumulated (%f,%f) inch=(%f,%f)", scrollXAccumulatedPixelMotion_,
        scrollYAccumulatedPixelMotion_, scrollXAccumulatedWheelInches_, scrollYAccumulatedWheelInches_);

  // Line steps.
  int32_t lineDelta[2];
  double fixedDelta[2];
  for (int i = 0; i < 2; ++i) {
    Axis& axis = axes[i];
    if (axis.pixels != 0 && (axis.inches >= 0.02 || axis.accumulatedInches > 0.06)) {
      axis.step = axis.accumulatedPixels / 10.0;
      axis.accumulatedPixels = 0;
      axis.accumulatedInches = 0;
    }
    lineDelta[i] = (axis.step != 0 && axis.step > -1 && axis.step < 1) ? static_cast<int32_t>(axis.lastDir)
                                                                       : static_cast<int32_t>(axis.step);
    fixedDelta[i] = std::round(axis.step);
  }

  ScrollWheelEvent event;
  event.pointDelta1 = pixelY;
  event.pointDelta2 = pixelX;
  event.lineDelta1 = lineDelta[1];
  event.lineDelta2 = lineDelta[0];
  event.fixedDelta1 = fixedDelta[1] * yFixedLineFactor;
  event.fixedDelta2 = fixedDelta[0];
  event.scrollPhase = pageswipe ? phase : 0;
  event.momentumPhase = inertia;
  event.natural = natural_;
  trace("injecting SCROLL(%d,%d) LINE(%d,%d) FIXED(%f,%f) scrollphase=%d inertia=%d", event.pointDelta1,
        event.pointDelta2, event.lineDelta1, event.lineDelta2, event.fixedDelta1, event.fixedDelta2, phase, inertia);

  if (!silentPlayback_) {
    // Axis 2 counts to the left, the horizontal wheel to the right. The notches follow
    // the high-resolution travel, not the event's line steps (at least one an event).
    const int32_t vertical = event.pointDelta1 * kHiResPerPixel;
    const int32_t horizontal = -event.pointDelta2 * kHiResPerPixel;
    queue_.scroll(verticalNotches_.add(vertical), horizontalNotches_.add(horizontal), vertical, horizontal);
  }
  if (logger_) logger_->logActionEventTime(event, timestamp);
}

void QBInjector::postAppSwipeEvent(int subtype, int begend, uint64_t time, int state, unsigned mask,
                                   uint16_t motion, double dx, double dy, bool logIt, bool deliberateEnd) {
  if (logIt) trace("injecting APPSWIPE state=%d swipemask=%d motion=%d (%f,%f)", state, mask, motion, dx, dy);
  GestureEvent event = systemGesture(29, subtype, begend, time, time, {}, 0, state, mask, motion, dx, dy, 0, 0, 0, 0, 0);
  event.deliberateEnd = deliberateEnd;
  postGesture(std::move(event));
}

void QBInjector::InjectAppSwipeWithActiontimeEndDeliberateEndHorizontalDxDyXInchesYInches(
    uint64_t time, bool end, bool deliberateEnd, bool horizontal, double dx, double dy, double xInches,
    double yInches) {
  std::lock_guard lock(shared_->mutex);
  InjectorSharedState& shared = *shared_;
  enum class Step { Start, Progress, Ending } step;
  if (deliberateEnd) {
    trace("deliberate end to phased scrolling");
    shared.hysteresisSwitchPhasedUnphased.endFirst();
    if (shared.appswipeActive) {
      step = end ? Step::Ending : Step::Progress;
    } else if (!end) {
      step = Step::Start;
    } else {
      trace("appswipe start+end ignored");
      return;
    }
  } else {
    trace("progress in phased scrolling - %f, %f, %f, %f", dx, dy, xInches, yInches);
    shared.hysteresisSwitchPhasedUnphased.progressFirst(std::fabs(xInches) + std::fabs(yInches));
    if (end) {
      if (!shared.appswipeActive) {
        trace("appswipe start+end ignored");
        return;
      }
      step = Step::Ending;
    } else if (shared.hysteresisSwitchPhasedUnphased.doingSecond()) {
      trace("not enough phased scrolling to interrupt unphased scrolling yet, so discarding swipe");
      return;
    } else {
      step = shared.appswipeActive ? Step::Progress : Step::Start;
    }
  }

  // Mask and motion follow from the call's own values.
  const unsigned mask = horizontal ? (dx > 0 ? 8u : 4u) : (dy > 0 ? 1u : 2u);
  const uint16_t motion = horizontal ? 1 : 2;
  switch (step) {
    case Step::Start: {
      if (std::fabs(dx) < 0.1 && std::fabs(dy) < 0.1) {
        trace("appswipe start %f,%f ignored", dx, dy);
        return;
      }
      trace("appswipe starting %f,%f", dx, dy);
      shared.appswipeActive = true;
      shared.appswipeHorizontal = horizontal;
      if (horizontal) {
        dy = 0;
      } else {
        dx = 0;
      }
      const double sx = -sign(dx), sy = sign(dy);
      postAppSwipeEvent(0, 0, time, 1, mask, motion, sx, sy, false);
      postAppSwipeEvent(6, 61, time, 1, mask, motion, sx, sy, false);
      postAppSwipeEvent(6, 0, time, 1, mask, motion, sx, sy, true);
      return;
    }
    case Step::Progress:
      postAppSwipeEvent(6, 0, time, 2, mask, motion, -dx, dy, true);
      return;
    case Step::Ending:
      shared.appswipeActive = false;
      trace("appswipe ending");
      postAppSwipeEvent(6, 62, time, 4, mask, motion, 0, 0, false, deliberateEnd);
      postAppSwipeEvent(6, 0, time, 4, mask, motion, -0.0, 0, true);
      return;
  }
}

void QBInjector::postGesture(GestureEvent event) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->sentTouchData = true;
  }
  if (logger_) logger_->logActionEventTime(event, event.actionTime);
  if (gestureTranslator_) {
    gestureTranslator_->postGestureEvent(event);
    return;
  }
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true)) {
    log(LogLevel::Warning, "QBInjector", "no gesture translator: gesture events are dropped");
  }
}

void QBInjector::InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
    int type, int subtype, int begend, uint64_t actionTime, uint64_t fingerTime, std::span<const TouchPoint> fingers,
    int fingerCount, int state, unsigned swipeMask, uint16_t motion, double dx, double dy, double progress, double vx,
    double vy, double cx, double cy) {
  postGesture(systemGesture(type, subtype, begend, actionTime, fingerTime, fingers, fingerCount, state, swipeMask,
                            motion, dx, dy, progress, vx, vy, cx, cy));
}

void QBInjector::InjectZoomWithactiontimeFingertimeFingersFingercountStateSwipemaskScaleFactorCxCy(
    uint64_t actionTime, uint64_t fingerTime, std::span<const TouchPoint> fingers, int fingerCount, int state,
    unsigned swipeMask, double scaleFactor, double cx, double cy) {
  GestureEvent event = fingerGesture(GestureKind::Zoom, actionTime, fingerTime, fingers, fingerCount, state,
                                     swipeMask, cx, cy);
  event.motion = 3;
  event.scaleFactor = scaleFactor;
  postGesture(std::move(event));
}

void QBInjector::InjectRotateWithActiontimeFingertimeFingersFingercountStateSwipemaskRotationCxCy(
    uint64_t actionTime, uint64_t fingerTime, std::span<const TouchPoint> fingers, int fingerCount, int state,
    unsigned swipeMask, double rotation, double cx, double cy) {
  GestureEvent event = fingerGesture(GestureKind::Rotate, actionTime, fingerTime, fingers, fingerCount, state,
                                     swipeMask, cx, cy);
  event.motion = 4;
  event.rotation = rotation;
  postGesture(std::move(event));
}

void QBInjector::InjectSmartZoom() {
  InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
      29, 22, 0, 0, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

bool QBInjector::InjectDictionaryLookup() {
  if (silentPlayback_) return false;
  return PostKeyboardEventVirtualKeyFlagsKeyDown(queue_, 0x02, kFlagControl | kFlagCommand, true) &&
         PostKeyboardEventVirtualKeyFlagsKeyDown(queue_, 0x02, kFlagControl | kFlagCommand, false);
}

}  // namespace input
