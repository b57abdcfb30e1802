#pragma once
// Gesture-button navigation: one system command per step of movement and one for a short
// press without movement.
//
//   400 WindowsNavigation: up overview, down application windows, left/right desktop,
//       short press overview;
//   401 MediaControl: up/down volume, left/right previous/next track, short press
//       play/pause;
//   403 AppNavigation: up/down as 400, left/right the application switcher of 303,
//       short press the application launcher.
//
// Timing rules let one continuous hold produce a series of commands: movement within
// 400 ms of the last counted command starts the accumulation afresh, and so does a gap
// of 201 ms or more in movement.

#include "Mac/Daemon/gestures/DiscreteHandlers.h"

class QB650xGesture_WindowsNavigation : public QBGestureHandlerDiscreteBase {
  CORV_GESTURE_HANDLER_CLASS(QB650xGesture_WindowsNavigation, 400)
 public:
  using QBGestureHandlerDiscreteBase::QBGestureHandlerDiscreteBase;
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  int buttonGestureActionThresholdInMm() const override { return 7; }
  int applyYAcceleration(int d) const override { return d; }
  plist::Value gestureProperties() const override;
  void onUpActionWithPreviousDirection(int previous) override;
  void onDownActionWithPreviousDirection(int previous) override;
  void onLeftActionWithPreviousDirection(int previous) override;
  void onRightActionWithPreviousDirection(int previous) override;
  void onGestureStarted() override;
  void onGestureEnded() override;

 private:
  std::uint64_t lastSwipeStartedTimeInNs_ = 0;
  std::uint64_t lastMouseEventInNs_ = 0;
  bool midGesture_ = false;
};

class QB650xGesture_MediaControl : public QBGestureHandlerDiscreteBase {
  CORV_GESTURE_HANDLER_CLASS(QB650xGesture_MediaControl, 401)
 public:
  using QBGestureHandlerDiscreteBase::QBGestureHandlerDiscreteBase;
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  int buttonGestureActionThresholdInMm() const override { return 7; }
  int applyYAcceleration(int d) const override { return d; }
  void onUpActionWithPreviousDirection(int previous) override;
  void onDownActionWithPreviousDirection(int previous) override;
  void onLeftActionWithPreviousDirection(int previous) override;
  void onRightActionWithPreviousDirection(int previous) override;
  void onGestureEnded() override;

 private:
  std::uint64_t lastHorizontalActionStartedTimeInNs_ = 0;
  std::uint64_t lastMouseEventInNs_ = 0;
  bool midGesture_ = false;
};

class QB650xGesture_AppNavigation : public QBGestureHandlerSwipeBetweenApps {
 public:
  static constexpr const char* kClassName = "QB650xGesture_AppNavigation";
  static constexpr std::int32_t handlerID() { return 403; }
  const char* className() const override { return kClassName; }

  using QBGestureHandlerSwipeBetweenApps::QBGestureHandlerSwipeBetweenApps;
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  int buttonGestureActionThresholdInMm() const override { return 7; }
  int applyYAcceleration(int d) const override { return d; }
  void onUpActionWithPreviousDirection(int previous) override;
  void onDownActionWithPreviousDirection(int previous) override;
  void onGestureEnded() override;

 private:
  std::uint64_t lastSwipeStartedTimeInNs_ = 0;
  std::uint64_t lastMouseEventInNs_ = 0;
  bool midGesture_ = false;
};

// The analytics record of the first locked event of a gesture (not for the thumbwheel).
void countNavigationGesture(QBGestureHandlerDiscreteBase& handler, bool& midGesture, unsigned gesture,
                            const char* name);
