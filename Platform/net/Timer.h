#pragma once
// A repeating alarm on a run loop: the callback runs on the loop's thread every period
// while the timer runs. Start and Stop may be called from any thread, Stop also from the
// alarm itself.

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/runloop/RunLoop.h"

namespace net {

class Timer {
 public:
  Timer(runloop::RunLoop& loop, std::function<void()> alarm);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Starts the alarm every `period` unless the timer runs already.
  void Start(runloop::Duration period);
  void Stop();
  bool IsRunning() const;

 private:
  runloop::RunLoop& loop_;
  std::shared_ptr<std::function<void()>> alarm_;
  mutable std::mutex mutex_;
  runloop::SourceRef source_;
};

}  // namespace net
