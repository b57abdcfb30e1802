#pragma once
// Continuous gesture-button handlers.
//
// 402 FreePan: once the button has moved more than 20 counts, or been held longer than a
// click, the movement drives a two-finger scroll engine (no momentum, no page swipe); a
// short click without movement posts smart zoom. A stop ends a running scroll in the
// engine and never posts smart zoom.
//
//   idle --start--> pressed --distance or hold--> panning --end--> idle (scroll ended)
//                      \--end within the click time--> idle (smart zoom)
//
// 404 Document: vertical movement magnifies, horizontal rotates; the chosen gesture holds
// until four reports in a row point clearly along the other axis, and the other gesture
// begins no sooner than 0.3 s after the change; a click posts smart zoom.
//
//   none --clear report--> zoom | rotate --4 clear reports the other way--> the other
//   (ended, restart after 0.3 s) --end--> none

#include <memory>
#include <string>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "Mac/Daemon/gestures/QB650xGesture_2FingerScroll.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

class QB650xGesture_FreePan : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QB650xGesture_FreePan, 402)
 public:
  explicit QB650xGesture_FreePan(GestureDevice* device);
  ~QB650xGesture_FreePan() override;

  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(unsigned index, unsigned gesture,
                                                                          int eventType, int period, int dx, int dy,
                                                                          int dist, int angle,
                                                                          const AssignmentData& data) override;
  void stopPendingGesture() override;

  std::int64_t buttonPressDurationInMs() const;
  bool gestureStarted() const { return gestureStarted_; }
  QB650xGesture_2FingerScroll* engine() { return engine_.get(); }

  double scrollingSpeed = 0.9;
  std::string gestureGroupID;

 private:
  std::unique_ptr<QB650xGesture_2FingerScroll> engine_;
  double accumulatedX_ = 0, accumulatedY_ = 0;
  std::uint64_t buttonPressedTime_ = 0;
  std::uint64_t buttonReleasedTime_ = 0;
  bool gestureStarted_ = false;
  unsigned gesture_ = 0;
};

class QB650xGesture_Document : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QB650xGesture_Document, 404)
 public:
  enum class Gesture { Rotate = 0, Zoom = 1, None = 2 };

  explicit QB650xGesture_Document(GestureDevice* device);
  ~QB650xGesture_Document() override;

  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  void finishCurrentGesture();
  bool canInjectGestureNow() const;
  static double applyAccelerationCurve(double d);

  Gesture currentGesture() const { return currentGesture_; }
  bool currentGestureStarted() const { return currentGestureStarted_; }

 private:
  void injectZoom(std::uint64_t time, int delta, int state);
  void injectRotate(std::uint64_t time, int delta, int state);
  void updateDirectionChangeCounters(int dx, int dy);
  void beginOrContinue(Gesture gesture, unsigned gestureId, int delta);

  Gesture currentGesture_ = Gesture::None;
  std::uint64_t thresholdDetectionStartTime_ = 0;
  std::unique_ptr<input::QBInjector> injector_;
  gesture::LowPassFilter<double, 4, gesture::Identity<double>, gesture::WeightIncreasing> lowPassFilter_;
  bool currentGestureStarted_ = false;
  std::uint64_t timeGestureRestarted_ = 0;  // monotonic ns, 0 for never
  int numberOfTimesMovingHorizontally_ = 0;
  int numberOfTimesMovingVertically_ = 0;
};
