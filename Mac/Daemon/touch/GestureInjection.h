#pragma once
// The synthetic input a gesture device asks for: gesture, zoom and rotation events, pointer
// motion, scroll-wheel events with phases and momentum, and the system actions. The agent's
// implementation (InjectorGestureInjection) hands every call to the platform injector;
// tests record the calls.
#include <cstdint>
#include <span>

#include "CrossPlatform/GestureLibrary/TouchPoint.h"

namespace touch {

class GestureInjection {
 public:
  virtual ~GestureInjection() = default;
  virtual void setNaturalScrolling(bool natural) = 0;
  virtual void setSilent(bool silent) = 0;
  virtual void frameStart() = 0;
  virtual void frameEnd(uint64_t frameTime, uint64_t fingerTime, double unit, double width, double height,
                        std::span<const gesture::TouchPoint> fingers, int fingerCount) = 0;
  virtual void SetSamePointsInNextEvent(bool same) = 0;
  virtual void InjectEvent(int type, int subtype, int begend, uint64_t actionTime, uint64_t fingerTime,
                           std::span<const gesture::TouchPoint> fingers, int fingerCount, int state,
                           unsigned swipeMask, uint16_t motion, double dx, double dy, double progress, double vx,
                           double vy, double cx, double cy) = 0;
  virtual void InjectZoom(uint64_t actionTime, uint64_t fingerTime, std::span<const gesture::TouchPoint> fingers,
                          int fingerCount, int state, unsigned swipeMask, double scaleFactor, double cx,
                          double cy) = 0;
  virtual void InjectRotate(uint64_t actionTime, uint64_t fingerTime, std::span<const gesture::TouchPoint> fingers,
                            int fingerCount, int state, unsigned swipeMask, double rotation, double cx,
                            double cy) = 0;
  virtual void InjectMouseRelativeEvent(double x, double y, int eventType) = 0;
  virtual void InjectScroll(double x, double y, double xInches, double yInches, int scrollPhase, int inertia,
                            uint64_t timestamp, bool pageswipe, bool applyHysteresis) = 0;
  virtual void InjectDictionaryLookup() = 0;
  virtual void InjectSmartZoom() = 0;
  virtual bool isNotificationCenterOpen() = 0;
  virtual void injectNotificationCenterToggle() = 0;
  // The launcher's fallbacks of the Dock actions: 0 Mission Control, 1 application
  // windows, 2 show desktop, 3 Launchpad.
  virtual void InjectDockAction(int index) = 0;
  // The system's primary button is down (and no other).
  virtual bool primaryButtonDown() = 0;
};

}  // namespace touch
