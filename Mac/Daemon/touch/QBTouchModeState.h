#pragma once
// Which touch mode the touchpad's driver should be in: whether the driver moves the pointer
// with one finger (State1FingerMotion), freezes it while a surface gesture runs
// (StateNoPointerMotion, mode 11 / 10 to end) or lets several fingers move it while a
// resting thumb is rejected (StateMultiFingerMotion, mode 21 / 20 to end).
//
//   State1FingerMotion --surface gesture started / 3+ fingers with a thumb--> StateNoPointerMotion
//   State1FingerMotion --pointer gesture started / fingers with a thumb-----> StateMultiFingerMotion
//   StateNoPointerMotion --surface gesture ended, thumb still there--------> StateMultiFingerMotion
//   StateNoPointerMotion --surface gesture ended / no fingers---------------> State1FingerMotion
//   StateMultiFingerMotion --surface gesture started / 3+ fingers----------> StateNoPointerMotion
//   StateMultiFingerMotion --pointer gesture ended / thumb lifted / no fingers--> State1FingerMotion
#include <cstdint>
#include <span>

#include "CrossPlatform/GestureLibrary/GestureEnums.h"
#include "CrossPlatform/GestureLibrary/TouchPoint.h"

namespace touch {

class QBTouchModeState {
 public:
  enum State { State1FingerMotion = 0, StateNoPointerMotion = 1, StateMultiFingerMotion = 2 };
  enum Mode {
    kNoMode = -1,
    kEndNoPointerMotion = 10,
    kStartNoPointerMotion = 11,
    kEndMultiFingerMotion = 20,
    kStartMultiFingerMotion = 21,
  };
  // The status a record that only tracks is given.
  static constexpr int kStatusTracking = 1;

  QBTouchModeState();

  void touchPointsEventFingerCount(std::span<const gesture::TouchPoint> points, int count);
  void activeGesturesEvent(int active) { numberOfActiveGestures_ = active; }
  void gestureEventGestureStatus(int gestureId, int status);
  int getTouchMode() const { return currentTouchMode_; }

  State state() const { return touchModeState_; }
  static const char* stateName(State state);

 private:
  void enter(State state, int mode, const char* event, const char* format, ...) __attribute__((format(printf, 5, 6)));

  int currentTouchMode_ = kNoMode;
  State touchModeState_ = State1FingerMotion;
  bool bThereAreRejectedFingers_ = false;
  int numberOfActiveGestures_ = 0;
  int pointCount_ = 0;
  bool bThreeFingerDragInProgress_ = false;
};

}  // namespace touch
