#pragma once
// 307: opens and closes the desktop's notification centre with a held control, the
// thumbwheel or the dial. This system runs it in toggle mode: once the movement has passed
// the start threshold and then 0.4 of a full swipe, one toggle per gesture.
//
//   idle --|sum| beyond the start threshold--> swiping --|progress| >= 0.4--> toggled
//   (at most once per gesture) --end--> idle
//
// The swipe mode (a progressive swipe that completes past half-way) is kept for systems
// whose desktop follows swipe events; `toggleMode` picks it.

#include <memory>

#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Platform/input/QBInjector.h"

class QBGestureHandlerOpenCloseNotifications : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerOpenCloseNotifications, 307)
 public:
  explicit QBGestureHandlerOpenCloseNotifications(GestureDevice* device, bool toggleMode = true);
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  plist::Value gestureProperties() const override;
  void stopPendingGesture() override;

  int thumbwheelGestureStartThreshold() const { return 5 + (100 - thumbwheelSensitivity_) * 20 / 90; }
  double factor() const { return (110 - thumbwheelSensitivity_) * 40.0 / 90.0 + 20.0; }
  void setInvertedHorizontal(bool inverted) { horizontalFactor_ = inverted ? -1 : 1; }
  bool swipeInProgress() const { return gestureStarted_; }
  bool togglePerformed() const { return togglePerformed_; }

 private:
  std::unique_ptr<input::QBInjector> injector_;
  bool gestureStarted_ = false;
  int sigmaXstart_ = 0;
  int horizontalFactor_ = 1;
  bool closing_ = false;
  int sigmaX_ = 0;
  std::uint64_t lastEventTime_ = 0;
  double lastVelocity_ = 0;
  int thumbwheelSensitivity_ = 0;
  bool toggleMode_;
  bool togglePerformed_ = false;
};
