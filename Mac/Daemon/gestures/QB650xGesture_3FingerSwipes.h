#pragma once
// Three-finger swipe engines: movement reports turned into the system gesture events of
// a touchpad swipe.
//
// Horizontal (dock swipe between desktops, or navigation swipe between pages): paced like
// the scroll engine; posts state 1 at the start, 2 while moving (the first progress step
// carries the direction mask 4 or 8), and at the end 4 when the swipe travelled past the
// completion threshold, else 8 (cancelled).
//
//   idle --report--> swiping (timer every injection period) --end report--> next tick:
//   timer stopped, end posted (4 or 8). A stop or cancel request ends it as cancelled.
//
// Vertical (overview / application windows): one event per report, no pacing.

#include <cstdint>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "Mac/Daemon/gestures/QB650xGesture.h"

class QB650xGesture_3FingerHorzSwipe : public QB650xGesture {
 public:
  QB650xGesture_3FingerHorzSwipe(runloop::RunLoop& loop, const input::QBInjectorFactory& injectors, double unit,
                                 double width, double height, double resX, double resY);
  ~QB650xGesture_3FingerHorzSwipe() override;

  // direction: 3 or 4.
  void onGestureSwipeEventEventTypeDxDyPeriodDirection(int gestureId, int eventType, int dx, int dy, int period,
                                                       int direction);
  void stopPendingGesture();
  void requestCancelation() { cancelationRequested_ = true; }

  void setNavSwipe(bool nav) { navSwipe_ = nav; }
  bool getNavSwipe() const { return navSwipe_; }
  void setScrollNatural(bool natural) { scrollNatural_ = natural; }
  void enable(bool horizontal) { horiz_ = horizontal; }
  void setSwipeFactor(double factor) { swipeFactor_ = factor; }
  double swipeFactor() const { return swipeFactor_; }
  void setGestureProgressBound(double bound) { gestureProgressBound_ = bound; }
  void setCompletionThreshold(double threshold) { completionThreshold_ = threshold; }
  double completionThreshold() const { return completionThreshold_; }
  void setInjectionPeriod(double ms) { injectionPeriodInMs_ = ms; }
  void setProgressCurveParameterWithExponentWithMultiplicationFactor(double exponent, double factor) {
    progressExponent_ = static_cast<float>(exponent);
    progressMultiplicationFactor_ = static_cast<float>(factor);
  }
  void setIncreaseFactorDecreaseFactor(double increase, double decrease) {
    increaseFactor_ = static_cast<float>(increase);
    decreaseFactor_ = static_cast<float>(decrease);
  }
  void setGestureProgress(double progress) { accumulatedDx_ = static_cast<int>(progress * 1000); }
  double gestureProgress() const { return accumulatedDx_ / 1000.0; }

  bool timerRunning() const { return swipeTimer_ && swipeTimer_->active(); }
  int accumulatedDx() const { return accumulatedDx_; }
  double progress() const { return progress_; }

 private:
  void onTimer();
  void step(int eventType, int dx, int dy, int direction);
  void stopTimer();

  int accumulatedDx_ = 0;
  double progress_ = 0;
  bool navSwipe_ = false;
  bool scrollNatural_ = false;
  bool horiz_ = true;
  double gestureProgressBound_ = 20.0;
  std::uint64_t lastEventTimeNs_ = 0;
  gesture::LowPassFilter<double, 4, gesture::Identity<double>, gesture::WeightIncreasing> lowPassFilterAccumulatedDx_;
  int nextSwipeGestureId_ = 0, nextSwipeEventType_ = 5, nextSwipeDx_ = 0, nextSwipeDy_ = 0, nextSwipePeriod_ = 0,
      nextSwipeDirection_ = 0;
  double pendingSwipeX_ = 0, pendingSwipeY_ = 0;
  int previousEventType_ = 5;
  runloop::SourceRef swipeTimer_;
  int noReportsForHowManyTimerInvocations_ = 0;
  double exponentialDecay_ = 1.0;
  double injectionPeriodInMs_ = 16.6;
  double completionThreshold_ = 0.3;
  bool cancelationRequested_ = false;
  float progressExponent_ = 1.0f, progressMultiplicationFactor_ = 1.0f;
  float increaseFactor_ = 0.15f, decreaseFactor_ = 0.3f;
  double swipeFactor_ = 1.5;
};

class QB650xGesture_3FingerVertSwipe : public QB650xGesture {
 public:
  QB650xGesture_3FingerVertSwipe(runloop::RunLoop& loop, const input::QBInjectorFactory& injectors, double unit,
                                 double width, double height, double resX, double resY);

  // direction at a start: 1 up, 2 down.
  void onGestureSwipeEventEventTypeDxDyPeriodDirection(int gestureId, int eventType, int dx, int dy, int period,
                                                       int direction);
  void stopPendingGesture();
  void enable(bool enabled) { enable_ = enabled; }
  void enableWithMissionControlWithAppExpose(bool missionControl, bool appExpose) {
    missionControl_ = missionControl;
    appExpose_ = appExpose;
  }
  int currentDirection() const { return currentDirection_; }

 private:
  bool enable_ = true;
  int accumulatedDy_ = 0;
  bool missionControl_ = true, appExpose_ = true;
  double velocityX_ = 0, velocityY_ = 0;
  int currentDirectionAccumulator_ = 0;
  int currentDirection_ = 0;
  int currentEventType_ = 5;
  int currentGestureId_ = 0;
  int previousGenState_ = 0;
};
