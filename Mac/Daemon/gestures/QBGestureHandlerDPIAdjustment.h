#pragma once
// 253: the pointer speed with a held control. A short press switches between the
// profile's tracking speed and the custom speed; a press held one second shows the speed
// on the overlay, horizontal movement then changes it (0-100) and the release saves it.
//
//   idle --start--> pressed (overlay claimed, 1 s timer) --timer--> long press (overlay
//   shown, movement adjusts) --end--> saved | switched, overlay dismissed, claim released
//   any pressed state --application-profile switch--> aborted (editing saved into the
//   previous profile); its end only releases the claim.
//
// A long-lived handler (one per gesture task) watches the foreground application and
// starts clean at every press.

#include <memory>
#include <string>

#include "Mac/Daemon/gestures/QBGestureHandlerDiscreteBase.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

class IVaridivo;

class QBGestureHandlerDPIAdjustment : public QBGestureHandlerDiscreteBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerDPIAdjustment, 253)
 public:
  static constexpr const char* kGlobalPluginGUID = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";

  explicit QBGestureHandlerDPIAdjustment(GestureDevice* device);
  ~QBGestureHandlerDPIAdjustment() override;

  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  void onGestureEnded() override;
  void stopPendingGesture() override;
  int buttonGestureActionThresholdInMm() const override { return 7; }
  int applyYAcceleration(int d) const override { return d; }
  void onUpActionWithPreviousDirection(int) override {}
  void onDownActionWithPreviousDirection(int) override {}
  plist::Value gestureProperties() const override;

  void frontmostApplicationDidChange(const std::string& applicationPath);

  bool longPressReached() const { return longPressReached_; }
  bool gestureAborted() const { return gestureAborted_; }
  int trackingSpeed() const { return trackingSpeed_; }
  const std::string& dpiMode() const { return dpiMode_; }
  bool natural() const { return natural_; }
  int movementStep() const;

 private:
  void readInitialValues();
  void startLongPressTimer();
  void dismissLongPressTimer();
  void onLongPress();
  void onMovementWithDx(int n);
  void updateOverlayThrottled();
  void updateOverlay();
  void accelerateOverlayFlush();
  void dismissOverlay();
  void showOverlayForDPIAdjustment();
  void toggleDPIStateAndUpdateSettings();
  void toggleAndShowOverlay();
  void saveCurrentDPI(bool applyNow);
  void watchForegroundApplication();
  bool trackball() const;

  bool longPressReached_ = false;
  bool gestureAborted_ = false;
  bool natural_ = false;
  bool throttling_ = false;
  bool dirty_ = false;
  bool overlayClaimed_ = false;
  std::string dpiMode_ = "adjustMasterDPI";
  std::string appBundlePath_;
  runloop::SourceRef dismissWD_;
  runloop::SourceRef flushDS_;
  int trackingSpeed_ = 0;
  int trackingSpeedActive_ = 0;
  std::int32_t ctrlId_ = 0;
  int accumulatedDx_ = 0;
  std::shared_ptr<IVaridivo> varidivo_;
  std::shared_ptr<void> foregroundObservation_;
};
