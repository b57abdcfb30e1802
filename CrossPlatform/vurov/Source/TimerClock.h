#pragma once
// The clock on which timers count down: tells the time and waits on a timer's condition
// until a deadline. The steady clock is the one in force; a test clock moves only when
// the test moves it and wakes the waits it passes.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vurov {

class TimerClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~TimerClock() = default;
  virtual time_point now() = 0;
  // Waits on `wake` (with `lock` held on entry and exit) until notified or the deadline
  // has passed; true when the deadline has passed.
  virtual bool wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, time_point deadline) = 0;

  // The process-wide steady clock.
  static std::shared_ptr<TimerClock> steady();
};

}  // namespace vurov
