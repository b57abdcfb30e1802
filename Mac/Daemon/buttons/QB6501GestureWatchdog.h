#pragma once
// The gesture-completion watchdog of the gesture button's event bridge. The device reports
// a gesture as a start (event type 1), progress (2) and an end (3); the watchdog makes
// sure the agent sees every gesture end:
//
//   Idle --start/progress--> Watching --end--> Idle
//                              |  ^
//     more than 30 s without   |  | progress (a synthetic start first)
//     movement (checked once   v  |
//     a second)             TimedOut
//
// - a start of the gesture in progress continues it (neither recorded nor forwarded);
// - a start of another gesture first ends the one in progress (zeros, its period);
// - a gesture that goes quiet for more than 30 s gets a cancel request and an end;
//   a later progress event of it arrives as a start followed by the progress.
// Event types other than 1, 2 and 3 are recorded and forwarded without touching the
// timer. Runs on the main run loop (its timer too).

#include <chrono>
#include <cstdint>

#include "Platform/runloop/RunLoop.h"

// What the watchdog forwards to (the gesture-button implementation).
class QB6501GestureEventsProtocol {
 public:
  virtual ~QB6501GestureEventsProtocol() = default;
  virtual void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned gestureIndex, unsigned gestureId,
                                                                int eventType, unsigned period, int dx, int dy,
                                                                int dist, int angle) = 0;
  virtual void requestCancelWithGestureIndex(unsigned gestureIndex) = 0;
};

class QB6501GestureWatchdog {
 public:
  enum class State { Idle, Watching, TimedOut };
  static constexpr int kStart = 1;
  static constexpr int kProgress = 2;
  static constexpr int kEnd = 3;
  static constexpr std::chrono::milliseconds kCheckInterval{1000};
  static constexpr std::chrono::milliseconds kGestureTimeout{30000};

  // A null target swallows all events.
  QB6501GestureWatchdog(QB6501GestureEventsProtocol* target, runloop::RunLoop& loop);
  ~QB6501GestureWatchdog();
  QB6501GestureWatchdog(const QB6501GestureWatchdog&) = delete;
  QB6501GestureWatchdog& operator=(const QB6501GestureWatchdog&) = delete;

  void onGestureDxDy(unsigned gestureIndex, unsigned gestureId, int eventType, unsigned period, int dx, int dy,
                     int dist, int angle);
  // Stops the activity timer (the target asks for it).
  void cancelGestureActivityTimer();

  State state() const;

 private:
  struct Record {
    unsigned gestureIndex = 0;
    unsigned gestureId = 0;
    int eventType = 0;
    unsigned period = 0;
    int dx = 0, dy = 0, dist = 0, angle = 0;
  };

  void startTimer();
  void stopTimer();
  void onTimerEvent();
  void sendEndOfRecordedGesture();

  QB6501GestureEventsProtocol* target_;
  runloop::RunLoop& loop_;
  runloop::SourceRef timer_;
  bool timedOut_ = false;
  Record record_;
  runloop::TimePoint lastMovement_{};
};
