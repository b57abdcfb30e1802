#pragma once
// Two-finger scroll engine: turns movement reports of a held button, the thumbwheel or
// the dial into paced, smoothed scroll events with scroll phases, an application (page)
// swipe running alongside, and momentum after the movement ends.
//
//   idle --report--> running (pacing timer every 16.6 ms, replaying the last report)
//   running --end report--> ending: the next tick stops the timer and posts the end step
//                           (set to pace out before the end, ticks first post the movement
//                           still pending)
//   after the end: momentum steps every 12 ms until both deltas lie within +-0.04.
//
// Each step posts 15 % of the movement not yet paced out; after
// numberTimerInvocationsToStartDecay ticks without a report the amounts shrink by 0.15
// per tick. While momentum runs, scroll steps are not posted.

#include <cstdint>

#include "Mac/Daemon/gestures/QB650xGesture.h"

class QB650xGesture_2FingerScroll : public QB650xGesture {
 public:
  QB650xGesture_2FingerScroll(runloop::RunLoop& loop, const input::QBInjectorFactory& injectors, double unit,
                              double width, double height, double resX, double resY);
  ~QB650xGesture_2FingerScroll() override;

  void onGestureScrollEventEventTypeDxDyPeriod(int gestureId, int eventType, int dx, int dy, int period);
  void stopPendingGesture();
  void StopWheelInertia();

  void setScrollSpeed(double speed) { scrollSpeed_ = speed; }
  void setScrollInertia(bool inertia) { scrollingInertia_ = inertia; }
  void setNaturalScroll(bool natural);
  void setHorizontalNaturalScroll(bool natural);
  void setCurtainSwipe(bool curtainSwipe) { curtainSwipe_ = curtainSwipe; }
  void setNumberTimerInvocationsToStartDecay(int ticks) { numberTimerInvocationsToStartDecay_ = ticks; }
  // Whether an end waits until the movement reported before it has been posted (a wheel's
  // turn, whose end can come right behind its last movement), rather than ending at the
  // next tick (a held button's release, whose momentum carries the scroll on).
  void setPaceOutBeforeEnd(bool paceOut) { paceOutBeforeEnd_ = paceOut; }
  double speedMultiplier = 1.0;

  // Inspection.
  bool timerRunning() const { return scrollTimer_ && scrollTimer_->active(); }
  double exponentialDecay() const { return exponentialDecay_; }
  double pendingX() const { return pendingSwipeX_; }
  double pendingY() const { return pendingSwipeY_; }
  bool inertiaPending() const { return wheelInertiaCallbackTime_ != 0; }
  int scrollPhase() const { return wheelScrollPhase_; }
  int nextEventType() const { return nextScrollEventType_; }

  // The gain curve and the diagonal damping, exposed for tests.
  double screenIPSFromFingerIPSSmoothed(double value, double smoothed) const;
  static double multiplierBasedOnOrthagonalityAndSpeedWithXY(double x, double y);

 private:
  void onTimer();
  // Whether a step would still post some of the pending movement.
  bool movementLeftToPace() const;
  void step(int eventType);
  void startTimer();
  void stopTimer();
  void processWheelInertiaCurtime(std::uint64_t dueTime);
  void requestWheelInertiaCallbackCurtimeWhy(std::uint64_t delay, std::uint64_t time, const char* why);
  void processWheelInertiaCallback(int identifier);

  int microsecondsPerPeriod_ = 1000;
  std::uint64_t lastGestureEventInNanoseconds_ = 0;
  double scrollVelocityX_ = 0, scrollVelocityY_ = 0;
  double scrollVelocityXSmoothedForAccel_ = 0, scrollVelocityYSmoothedForAccel_ = 0;
  double scrollVelocityXSmoothedForSwipe_ = 0, scrollVelocityYSmoothedForSwipe_ = 0;
  double wheelInertiaX_ = 0, wheelInertiaY_ = 0;
  double wheelVerticalDistance_ = 0;
  int wheelInertiaBoost_ = 0;
  int wheelScrollPhase_ = 0;
  int wheelInertiaPhase_ = 0;
  bool wheelInertiaTerminate_ = false;
  int wheelInertiaCallbacksActive_ = 0;
  int wheelInertiaCallbackIdentifier_ = 0;
  std::uint64_t wheelInertiaCallbackTime_ = 0;
  bool localAppCurtainSwipe_ = true;
  bool scrollingInertia_ = true;
  bool paceOutBeforeEnd_ = false;
  double scrollSpeed_ = 1.0;
  int lastDx_ = 0, lastDy_ = 0, lastPeriod_ = 0;
  bool naturalScrolling_ = false;
  bool horizontalNaturalScrolling_ = false;
  bool curtainSwipe_ = false;
  int nextScrollGestureId_ = 0, nextScrollEventType_ = 5, nextScrollDx_ = 0, nextScrollDy_ = 0,
      nextScrollPeriod_ = 0;
  double pendingSwipeX_ = 0, pendingSwipeY_ = 0;
  runloop::SourceRef scrollTimer_;
  int numberTimerInvocationsToStartDecay_ = 5;
  int noReportsForHowManyTimerInvocations_ = 0;
  double exponentialDecay_ = 1.0;
  std::vector<runloop::SourceRef> inertiaCallbacks_;
};
