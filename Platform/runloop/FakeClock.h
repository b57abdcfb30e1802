#pragma once
// A monotonic clock that moves only when a test moves it. Thread-safe.

#include <atomic>

#include "Platform/runloop/RunLoop.h"

namespace runloop {

class FakeClock {
 public:
  // Starts at an arbitrary non-zero instant, so "zero" never looks like a real time.
  FakeClock();
  explicit FakeClock(TimePoint start);

  TimePoint now() const;
  void advance(Duration by);
  // Moves the clock to `to`; a time before now() is ignored (the clock never goes back).
  void set(TimePoint to);

 private:
  std::atomic<Duration::rep> ticks_;
};

}  // namespace runloop
