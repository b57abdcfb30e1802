#pragma once
// One-shot timers of the device library. A timer counts down on a thread of its own and,
// unless stopped meanwhile, publishes one onTimerEvent with its id to its subscribers,
// each on the executor it subscribed with. `start` replaces a countdown in progress,
// `start_if_inactive` leaves one alone, `stop` cancels it.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IITimer {
 public:
  struct TimerEvent {
    virtual ~TimerEvent() = default;
    virtual void onTimerEvent(int /*timer_id*/) {}
  };

  virtual ~IITimer() = default;
  virtual int id() const = 0;
  virtual void start(int32_t milliseconds) = 0;
  virtual void start_if_inactive(int32_t milliseconds) = 0;
  virtual void stop() = 0;
  // Whether a countdown is in progress.
  virtual bool running() = 0;
};

class ITimer : public IITimer, public Producer<IITimer::TimerEvent> {
 public:
  // A steady-clock timer with the id, not counting down.
  static std::shared_ptr<ITimer> create(int id);
};

class Timer : public ITimer {
 public:
  explicit Timer(int id);
  ~Timer() override;

  int id() const override { return m_id; }
  void start(int32_t milliseconds) override;
  void start_if_inactive(int32_t milliseconds) override;
  void stop() override;
  bool running() override;

 private:
  // Shared with the countdown thread, so that a thread left running alone never
  // touches a freed timer.
  struct Countdown {
    std::mutex mutex;
    std::condition_variable cv;
    bool cancelled = false;
    bool done = false;
  };

  void start_locked(int32_t milliseconds);
  void cancel_locked();

  const int m_id;
  std::mutex m_start_mutex;
  std::shared_ptr<Countdown> m_countdown;
  std::thread m_thread;
};

}  // namespace vurov
