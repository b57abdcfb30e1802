#include "CrossPlatform/ssoutil/src/ManualTimerClock.h"

#include <vector>

namespace corv::ssoUtil {

TimerClock::time_point ManualTimerClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool ManualTimerClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                                 time_point deadline) {
  const auto me = std::make_shared<Waiter>(Waiter{lock.mutex(), &condition});
  {
    std::lock_guard guard(mutex_);
    waiters_.insert(me);
  }
  changed_.notify_all();
  // Registered before the time is read: an advance either is seen here or wakes the wait.
  if (now() < deadline) condition.wait(lock);
  const bool expired = now() >= deadline;
  // The waiter leaves only when no advance holds it any more, so its mutex may go after.
  lock.unlock();
  {
    std::unique_lock guard(mutex_);
    waiters_.erase(me);
    changed_.wait(guard, [this] { return notifying_ == 0; });
  }
  changed_.notify_all();
  lock.lock();
  return expired;
}

void ManualTimerClock::advance(std::chrono::duration<double> by) {
  std::vector<std::shared_ptr<Waiter>> woken;
  {
    std::lock_guard guard(mutex_);
    now_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(by);
    woken.assign(waiters_.begin(), waiters_.end());
    ++notifying_;
  }
  for (const auto& waiter : woken) {
    std::lock_guard held(*waiter->mutex);
    waiter->condition->notify_all();
  }
  {
    std::lock_guard guard(mutex_);
    --notifying_;
  }
  changed_.notify_all();
}

bool ManualTimerClock::waitForWaiters(std::size_t count) {
  std::unique_lock guard(mutex_);
  return changed_.wait_for(guard, std::chrono::seconds(60), [&] { return waiters_.size() >= count; });
}

}  // namespace corv::ssoUtil
