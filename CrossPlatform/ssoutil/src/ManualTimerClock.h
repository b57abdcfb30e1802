#pragma once
// A timer clock that moves only when told to: the test double of TimerClock. Waiting
// threads are woken on every advance and look at the new time.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>

#include "CrossPlatform/ssoutil/src/TimerClock.h"

namespace corv::ssoUtil {

class ManualTimerClock final : public TimerClock {
 public:
  time_point now() const override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 time_point deadline) override;

  void advance(std::chrono::duration<double> by);
  // Waits until at least `count` threads wait on this clock; false when that did not happen
  // within a generous safety limit.
  bool waitForWaiters(std::size_t count);

 private:
  struct Waiter {
    std::mutex* mutex;
    std::condition_variable* condition;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  time_point now_{};
  std::set<std::shared_ptr<Waiter>> waiters_;
  int notifying_ = 0;
};

}  // namespace corv::ssoUtil
