#pragma once
// The agent's one way of producing synthetic input: keys with modifier flags, mouse
// buttons, relative pointer motion, scrolling with phases and momentum, application
// swipes, gesture events and desktop commands.
//
// Key codes are macOS virtual key codes (US layout) and Quartz flag masks, as the
// agent's settings name them; they leave as evdev events of the virtual keyboard and
// pointer through an output queue (the injector's own, or the one a class-level call is
// handed), in the order of the calls. Waits between events are queue delays (PostDelay):
// no call ever sleeps.
//
// The class-level calls return true when their events were queued, false when there is
// no output (the queue's sink is unavailable).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "Platform/input/InjectorSharedState.h"
#include "Platform/input/SyntheticEvents.h"
#include "Platform/input/WheelNotches.h"
#include "Platform/runloop/RunLoop.h"

namespace input {

class DesktopCommands;
class OutputQueue;

class QBInjector {
 public:
  // initWithUnit:width:height:logger: (the logger is not owned and may be null) over the
  // scroll and swipe state it shares with the other injectors of its factory
  // (QBInjectorFactory.h), posting its pointer motion, scrolls and keys to `queue`, which
  // must outlive it.
  QBInjector(double unit, double width, double height, QBGestureLogger* logger,
             std::shared_ptr<InjectorSharedState> shared, OutputQueue& queue);
  virtual ~QBInjector() = default;
  QBInjector(const QBInjector&) = delete;
  QBInjector& operator=(const QBInjector&) = delete;

  void setNaturalScrolling(bool natural) { natural_ = natural; }
  // Silent: pointer motion, scroll events and the dictionary look-up are computed (and
  // logged) but not posted.
  void setSilent(bool silent) { silentPlayback_ = silent; }
  void SetSamePointsInNextEvent(bool same) { samePointsInNextEvent_ = same; }
  bool samePointsInNextEvent() const { return samePointsInNextEvent_; }
  double unit() const { return unit_; }
  double width() const { return width_; }
  double height() const { return height_; }

  // Touch frames: frameStart, then the frame's gesture events, then its end.
  void frameStart();
  void frameEndTimeFingertimeUnitWidthHeightFingersFingercountLogger(uint64_t frameTime, uint64_t fingerTime,
                                                                     double unit, double width, double height,
                                                                     std::span<const TouchPoint> fingers,
                                                                     int fingerCount, QBGestureLogger* logger);

  // Relative pointer motion in pixels (fractions carry to the next call). Quartz event
  // types 1/2, 3/4 and 25/26 press and release the left, right and middle button with
  // the motion; the others (moved, dragged) only move.
  void InjectMouseRelativeEventXYEventType(double dx, double dy, int eventType);

  // One scroll event: pixel motion, wheel travel in inches, scroll phase (0 wheel,
  // 1 began, 2 changed, 4 ended), momentum phase (0 none, 1 begins, 2 continues,
  // 3 ends), the caller's time in ns, page swipe, whether phased and unphased scrolling
  // are arbitrated, and the factor of the vertical fixed line delta. It leaves as
  // REL_WHEEL/REL_HWHEEL (lines) and their _HI_RES axes (10 pixels = 120).
  void InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresis(
      double x, double y, double xInches, double yInches, int scrollPhase, int inertia, uint64_t timestamp,
      bool pageswipe, bool applyHysteresis);
  void InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresisYFixedLineFactor(
      double x, double y, double xInches, double yInches, int scrollPhase, int inertia, uint64_t timestamp,
      bool pageswipe, bool applyHysteresis, double yFixedLineFactor);

  // One step of an application (page) swipe, as gesture events.
  void InjectAppSwipeWithActiontimeEndDeliberateEndHorizontalDxDyXInchesYInches(uint64_t actionTime, bool end,
                                                                                bool deliberateEnd, bool horizontal,
                                                                                double dx, double dy,
                                                                                double xInches, double yInches);

  // System gesture events: marks the frame as having sent one, hands the event to the
  // logger and to the gesture sink (the translator; without one it is dropped).
  virtual void InjectEventTypeSubtypeBegendActiontimeFingertimeFingersFingercountStateSwipemaskMotionDxDyProgressVxVyCxCy(
      int type, int subtype, int begend, uint64_t actionTime, uint64_t fingerTime,
      std::span<const TouchPoint> fingers, int fingerCount, int state, unsigned swipeMask, uint16_t motion,
      double dx, double dy, double progress, double vx, double vy, double cx, double cy);
  virtual void InjectZoomWithactiontimeFingertimeFingersFingercountStateSwipemaskScaleFactorCxCy(
      uint64_t actionTime, uint64_t fingerTime, std::span<const TouchPoint> fingers, int fingerCount, int state,
      unsigned swipeMask, double scaleFactor, double cx, double cy);
  virtual void InjectRotateWithActiontimeFingertimeFingersFingercountStateSwipemaskRotationCxCy(
      uint64_t actionTime, uint64_t fingerTime, std::span<const TouchPoint> fingers, int fingerCount, int state,
      unsigned swipeMask, double rotation, double cx, double cy);
  void InjectSmartZoom();

  // Control+Command+D, unless silent.
  bool InjectDictionaryLookup();

  void setGestureTranslator(std::shared_ptr<GestureTranslator> translator) {
    gestureTranslator_ = std::move(translator);
  }

  // One key down or up, posted through `queue`. The key follows the queue's layout
  // (correctedScanCode). On a key down the modifier keys of `flags` (Shift, Control,
  // Option, Command) are held around the key: they go down before it and up after its
  // release.
  static bool PostKeyboardEventVirtualKeyFlagsKeyDown(OutputQueue& queue, uint16_t virtualKey, uint64_t flags,
                                                      bool keyDown);
  // Quartz button numbers: 0 left, 1 right, 2 middle, 3 side, 4 extra. The modifier
  // keys of `flags` are held around the button as around a key.
  static bool PostMouseButton(OutputQueue& queue, int button, bool down, uint64_t flags = 0);
  // Holds back every event queued on `queue` after it for `duration`.
  static bool PostDelay(OutputQueue& queue, runloop::Duration duration);
  // Releases every key and button `queue` holds.
  static bool ReleaseAll(OutputQueue& queue);

  // Desktop commands: handed to the desktop layer's handler (DesktopCommands) the caller
  // was given. One the handler does not carry out is logged as a warning and dropped.
  static void InjectMissionControl(DesktopCommands& desktop);
  static void InjectAppExpose(DesktopCommands& desktop);
  static void InjectShowDesktop(DesktopCommands& desktop);
  static void InjectLaunchpad(DesktopCommands& desktop);
  static void InjectDashboard(DesktopCommands& desktop);
  static void injectNotificationCenterToggle(DesktopCommands& desktop);
  // Asked of the desktop layer.
  static bool isNotificationCenterOpen(DesktopCommands& desktop);

  // The desktop's switch to the workspace on the left / right; where the handler leaves
  // it to the injector, Control+Left Arrow / Control+Right Arrow, then Control up.
  // Whether it switched; a switch that did not happen is logged here as a warning, as the
  // other desktop commands' are, so callers say nothing more. The chords go through
  // `queue`.
  static bool InjectMoveToLeftSpace(DesktopCommands& desktop, OutputQueue& queue);
  static bool InjectMoveToRightSpace(DesktopCommands& desktop, OutputQueue& queue);
  // The desktop's switch to the next application; where the handler leaves it to the
  // injector, Command+Tab: Tab down, 100 ms (a queue delay), Tab up.
  static bool InjectMoveToRightApplication(DesktopCommands& desktop, OutputQueue& queue);

 protected:
  void postGesture(GestureEvent event);

 private:
  void injectScroll(double x, double y, double xInches, double yInches, int scrollPhase, int inertia,
                    uint64_t timestamp, bool pageswipe, bool applyHysteresis, double yFixedLineFactor);
  void postAppSwipeEvent(int subtype, int begend, uint64_t time, int state, unsigned mask, uint16_t motion, double dx,
                         double dy, bool logIt, bool deliberateEnd = false);

  double unit_;
  double width_;
  double height_;
  QBGestureLogger* logger_;
  std::shared_ptr<InjectorSharedState> shared_;
  OutputQueue& queue_;
  std::shared_ptr<GestureTranslator> gestureTranslator_;
  bool natural_ = false;
  bool silentPlayback_ = false;
  bool samePointsInNextEvent_ = false;
  double scrollRemainderX_ = 0, scrollRemainderY_ = 0;
  double scrollXLastDir_ = 0, scrollYLastDir_ = 0;
  double scrollXAccumulatedPixelMotion_ = 0, scrollYAccumulatedPixelMotion_ = 0;
  double scrollXAccumulatedWheelInches_ = 0, scrollYAccumulatedWheelInches_ = 0;
  double motionRemainderX_ = 0, motionRemainderY_ = 0;
  WheelNotches verticalNotches_, horizontalNotches_;
};

}  // namespace input
