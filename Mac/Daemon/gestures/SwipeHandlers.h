/*
 * Declares gesture handlers that take movement deltas with an event type and keep the state needed
 * to drive a touchpad engine from one event to the next. The desktop and page handlers each own
 * their engine, get settings through setupDevicePidDictContext and movement through the long event
 * callback, and can be told to finish early through stopPendingGesture. The page handler also
 * keeps a run loop timer and the time and type of an earlier event. The horizontal scrolling class
 * adds no state; it derives from the page handler and differs in name, id and constructor.
 */
#pragma once
// Continuous handlers that replay movement as touchpad swipes and scrolls:
//   301 SwipeBetweenSpaces: a three-finger horizontal swipe between desktops;
//   308 SwipeBetweenPages: a two-finger horizontal scroll that may turn into the page
//       swipe (back / forward); the dial in ratchet mode goes back or forward one page per
//       event, in free spin scrolls and ends the scroll after 500 ms without turning;
//   405 HorizontalScrolling: the same scroll without the page swipe.

#include <memory>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "Mac/Daemon/gestures/QB650xGesture_2FingerScroll.h"
#include "Mac/Daemon/gestures/QB650xGesture_3FingerSwipes.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

class QBGestureHandlerSwipeBetweenSpaces : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerSwipeBetweenSpaces, 301)
 public:
  explicit QBGestureHandlerSwipeBetweenSpaces(GestureDevice* device);
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  plist::Value gestureProperties() const override;
  void requestCancel() override;
  void stopPendingGesture() override;

  // The field starts at 0, which reads as 8 ms here, so a caller can divide by the result before a
  // period has been stored.
  double mouseActivityPeriodInMs() const { return mouseActivityPeriod_ == 0 ? 8.0 : mouseActivityPeriod_; }
  static double applyXAccelerationCurve(double x);
  // Lent, not handed over: engine_ keeps ownership, so the pointer must not be deleted or kept
  // beyond the handler's life.
  QB650xGesture_3FingerHorzSwipe* engine() { return engine_.get(); }
  bool desktopSwipeStarted() const { return desktopSwipeStarted_; }

 private:
  void calculateMovePeriod();
  std::unique_ptr<QB650xGesture_3FingerHorzSwipe> engine_;
  double mouseActivityPeriod_ = 0;
  std::uint64_t lastMouseActivityTime_ = 0;
  gesture::LowPassFilter<double, 8, gesture::Identity<double>, gesture::WeightConstant> lowPassFilter_;
  bool desktopSwipeStarted_ = false;
};

class QBGestureHandlerSwipeBetweenPages : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerSwipeBetweenPages, 308)
 public:
  explicit QBGestureHandlerSwipeBetweenPages(GestureDevice* device);
  ~QBGestureHandlerSwipeBetweenPages() override;
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  plist::Value gestureProperties() const override;
  void stopPendingGesture() override;

  void setSpeedMultiplier(double multiplier);
  double speedMultiplier() const { return speedMultiplier_; }
  bool allowNavigationSwipe = true;
  QB650xGesture_2FingerScroll* engine() { return engine_.get(); }

 private:
  void forward(int eventType, int amount, int period);
  void startPeriodicTimer();
  void killPeriodicTimer();
  void periodicTimer();

  std::unique_ptr<QB650xGesture_2FingerScroll> engine_;
  double speedMultiplier_ = 6.0;
  runloop::SourceRef periodicTimer_;
  std::uint64_t lastVantorEventTime_ = 0;
  // Starts at 5, the type the dial code passes for a state that is neither start, movement nor
  // end.
  int lastEventType_ = 5;
  bool needRestartGesture_ = false;
};

class QBGestureHandlerHorizontalScrolling : public QBGestureHandlerSwipeBetweenPages {
 public:
  static constexpr const char* kClassName = "QBGestureHandlerHorizontalScrolling";
  // Static, so the class named at the call decides the id; className() below is virtual and
  // answers for the real object even through a base pointer.
  static constexpr std::int32_t handlerID() { return 405; }
  const char* className() const override { return kClassName; }
  explicit QBGestureHandlerHorizontalScrolling(GestureDevice* device);
};
