#pragma once
// What the callbacks of timers and backups hand over from their own threads, in order of
// arrival, with waits bounded by a generous safety limit.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>
#include "testing/Patience.h"

namespace corv::ssoUtil::testing {

class ReasonLog {
 public:
  void add(std::string entry) {
    {
      std::lock_guard lock(mutex_);
      entries_.push_back(std::move(entry));
    }
    changed_.notify_all();
  }
  // False when fewer than `count` entries arrived within the limit.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [&] { return entries_.size() >= count; });
  }
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

}  // namespace corv::ssoUtil::testing
