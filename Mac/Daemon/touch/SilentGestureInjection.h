/*
 * Implements the whole injection interface without side effects, so a gesture device can run at
 * full speed while a subclass observes it through one hook. Calls that would post something run
 * the hook once each; settings, frame marks and queries do not.
 */
#pragma once
// A gesture injection that posts nothing: every call only reaches `injected()` (a hook for
// measuring), queries answer "closed" and "not pressed". For fuzzing and benchmarks.
#include "Mac/Daemon/touch/GestureInjection.h"

namespace touch {

class SilentGestureInjection : public GestureInjection {
 public:
  void setNaturalScrolling(bool) override {}
  void setSilent(bool) override {}
  void frameStart() override {}
  // Frame marks stay out of the hook, so a count taken there is of injections, not of frames.
  void frameEnd(uint64_t, uint64_t, double, double, double, std::span<const gesture::TouchPoint>, int) override {}
  void SetSamePointsInNextEvent(bool) override {}
  void InjectEvent(int, int, int, uint64_t, uint64_t, std::span<const gesture::TouchPoint>, int, int, unsigned,
                   uint16_t, double, double, double, double, double, double, double) override {
    injected();
  }
  void InjectZoom(uint64_t, uint64_t, std::span<const gesture::TouchPoint>, int, int, unsigned, double, double,
                  double) override {
    injected();
  }
  void InjectRotate(uint64_t, uint64_t, std::span<const gesture::TouchPoint>, int, int, unsigned, double, double,
                    double) override {
    injected();
  }
  void InjectMouseRelativeEvent(double, double, int) override { injected(); }
  void InjectScroll(double, double, double, double, int, int, uint64_t, bool, bool) override { injected(); }
  void InjectDictionaryLookup() override { injected(); }
  void InjectSmartZoom() override { injected(); }
  // Fixed answers keep a run independent of the desktop's real state.
  bool isNotificationCenterOpen() override { return false; }
  void injectNotificationCenterToggle() override { injected(); }
  void InjectDockAction(int) override { injected(); }
  bool primaryButtonDown() override { return false; }

 protected:
  // Receives no arguments, so an override can count or time injections but cannot tell which kind
  // arrived.
  virtual void injected() {}
};

}  // namespace touch
