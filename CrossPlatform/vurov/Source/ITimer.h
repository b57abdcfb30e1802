#pragma once
// The device library's one-shot millisecond timer: each start begins one wait on a
// thread of its own; when the wait runs out without being cancelled the timer publishes
// one TimerEvent, carrying the id given at creation, to its subscribers on their own
// executors. An owner that wants another event starts the timer again.

#include <cstdint>
#include <memory>

#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class TimerClock;

class IITimer {
 public:
  struct TimerEvent {
    virtual ~TimerEvent() = default;
    virtual void onTimerEvent(int32_t /*timer_id*/) {}
  };

  virtual ~IITimer() = default;
  // Starts a wait unless one is in progress.
  virtual void start_if_inactive(int32_t milliseconds) = 0;
  // Cancels a wait in progress (without an event) and starts a new one. Returns true.
  virtual bool start(int32_t milliseconds) = 0;
  // Cancels a wait in progress without an event. Returns true.
  virtual bool stop() = 0;
};

class ITimer : public IITimer, public Producer<IITimer::TimerEvent> {
 public:
  // A new timer with `id`, not counting down, on the steady clock.
  static std::shared_ptr<ITimer> create(int32_t id);
  // The same on another clock (tests hand in a fake one); the clock must outlive the timer.
  static std::shared_ptr<ITimer> create(int32_t id, std::shared_ptr<TimerClock> clock);
};

}  // namespace vurov
