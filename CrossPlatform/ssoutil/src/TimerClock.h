#pragma once
// The clock a one-shot timer waits on: the steady clock in the agent, a hand-driven one in
// tests (ManualTimerClock).

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corv::ssoUtil {

class TimerClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~TimerClock() = default;
  virtual time_point now() const = 0;
  // Waits, with `lock` held on entry and on return, until `condition` is notified or `deadline`
  // has passed; true when the deadline has passed. May return early without either.
  virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                         time_point deadline) = 0;

  // The steady clock, shared by every timer of the process.
  static TimerClock& steady();
};

}  // namespace corv::ssoUtil
