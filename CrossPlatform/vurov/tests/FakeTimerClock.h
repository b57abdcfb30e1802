#pragma once
// A timer clock that moves only when the test moves it. Waits register with the clock;
// moving the clock wakes them (under each waiter's own lock, so no wake-up is lost), and
// waitForWaiters lets a test move the clock only once a timer thread is waiting.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "CrossPlatform/vurov/Source/TimerClock.h"
#include "testing/Patience.h"

namespace vurov::testing {

class FakeTimerClock : public TimerClock {
 public:
  time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  bool wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, time_point deadline) override {
    {
      std::lock_guard guard(mutex_);
      if (now_ >= deadline) return true;
      waiters_[&wake] = lock.mutex();
      deadlines_[&wake] = deadline;
      ++registrations_;
      changed_.notify_all();
    }
    wake.wait(lock);
    std::lock_guard guard(mutex_);
    waiters_.erase(&wake);
    deadlines_.erase(&wake);
    changed_.notify_all();
    return now_ >= deadline;
  }

  void advance(std::chrono::milliseconds by) {
    std::map<std::condition_variable*, std::mutex*> waiters;
    {
      std::lock_guard guard(mutex_);
      now_ += by;
      waiters = waiters_;
    }
    for (const auto& [wake, mutex] : waiters) {
      std::lock_guard lock(*mutex);
      wake->notify_all();
    }
  }

  // Waits (at most ten seconds) until waits have begun `count` times in all: a timer
  // thread that went back to waiting after a move of the clock counts again.
  bool waitForWaits(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [&] { return registrations_ >= count; });
  }
  // Waits (at most the tests' patience) until no wait whose deadline has passed is still
  // waiting: every timer the clock's moves made due has woken.
  bool waitForDueWaitsToWake() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [&] {
      for (const auto& [wake, deadline] : deadlines_)
        if (deadline <= now_) return false;
      return true;
    });
  }
  size_t waits() {
    std::lock_guard lock(mutex_);
    return registrations_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  time_point now_{std::chrono::hours(1)};
  std::map<std::condition_variable*, std::mutex*> waiters_;
  std::map<std::condition_variable*, time_point> deadlines_;
  size_t registrations_ = 0;
};

}  // namespace vurov::testing
