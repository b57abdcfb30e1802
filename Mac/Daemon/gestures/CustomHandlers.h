#pragma once
// 500 Custom: a task of the user's choice per direction and for a short press, run
// through the device's task runner like a pressed button's; 501 Null: no action.
//
// A direction's task runs once per direction change (unless its class repeats, or a
// plug-in's manifest repeats it on a timer while the gesture is held); starting a task
// ends the one before; the end of the gesture ends the last one. A short press runs the
// "button" task as a click: pressed, and released 200 ms later on the main loop's timer.

#include <chrono>

#include "Mac/Daemon/gestures/QBGestureHandlerDiscreteBase.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

class QB650xGesture_Custom : public QBGestureHandlerDiscreteBase {
  CORV_GESTURE_HANDLER_CLASS(QB650xGesture_Custom, 500)
 public:
  using QBGestureHandlerDiscreteBase::QBGestureHandlerDiscreteBase;
  ~QB650xGesture_Custom() override;

  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  int buttonGestureActionThresholdInMm() const override { return 7; }
  void onUpActionWithPreviousDirection(int previous) override { directionStep(1, previous); }
  void onDownActionWithPreviousDirection(int previous) override { directionStep(2, previous); }
  void onLeftActionWithPreviousDirection(int previous) override { directionStep(3, previous); }
  void onRightActionWithPreviousDirection(int previous) override { directionStep(4, previous); }
  void onGestureEnded() override;
  void requestCancel() override;

  void triggerActionForCustomGestureDirectionWithGestureWithActionKeyWithRepeatInterval(unsigned gesture,
                                                                                       const std::string& key,
                                                                                       double interval);
  void terminatePreviousActionIfAny();
  void killPendingTimers();
  bool repeatTimerPending() const { return autoRepeatPluginTaskTimer_ != nullptr; }
  std::int32_t lastPerformedTaskId() const { return lastPerformedTaskId_; }

 private:
  void directionStep(int direction, int previous);

  std::int32_t lastPerformedTaskId_ = 0;
  std::int32_t ctrlID_ = 0;
  std::uint64_t lastMouseEventInNs_ = 0;
  std::uint64_t lastTaskPerformedTime_ = 0;
  std::int32_t lastTaskRequiredDuration_ = 0;
  bool midGesture_ = false;
  runloop::SourceRef autoRepeatPluginTaskTimer_;
  // How long a short press holds the "button" task, and the timer that ends the hold.
  static constexpr std::chrono::milliseconds kButtonHold{200};
  runloop::SourceRef buttonReleaseTimer_;
};

class QB650xGesture_Null : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QB650xGesture_Null, 501)
 public:
  explicit QB650xGesture_Null(GestureDevice*) : QBGestureHandlerBase(nullptr) {}
};
