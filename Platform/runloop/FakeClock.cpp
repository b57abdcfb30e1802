/*
 * Holds the time as one atomic tick count that advance() and set() only ever raise.
 */
#include "Platform/runloop/FakeClock.h"

namespace runloop {

FakeClock::FakeClock() : FakeClock(TimePoint(std::chrono::hours(1))) {}

FakeClock::FakeClock(TimePoint start) : ticks_(start.time_since_epoch().count()) {}

TimePoint FakeClock::now() const { return TimePoint(Duration(ticks_.load(std::memory_order_acquire))); }

void FakeClock::advance(Duration by) {
  if (by > Duration::zero()) ticks_.fetch_add(by.count(), std::memory_order_acq_rel);
}

void FakeClock::set(TimePoint to) {
  auto target = to.time_since_epoch().count();
  auto current = ticks_.load(std::memory_order_acquire);
  // A failed exchange reloads current, so the loop also ends once another thread has reached or
  // passed target.
  while (current < target && !ticks_.compare_exchange_weak(current, target, std::memory_order_acq_rel)) {
  }
}

}  // namespace runloop
