#pragma once
// The serial queue a device's driver objects run on (its "Default" queue): the suite's
// run loop, with its one-shot timers and its monotonic clock (CLOCK_MONOTONIC; a fake
// clock under a ManualRunLoop in tests). Nothing of one device runs anywhere else, so
// the driver objects take no locks.

#include <chrono>
#include <cstdint>

#include "Platform/runloop/RunLoop.h"

namespace corvdrv {

using DriverQueue = runloop::RunLoop;

// The queue's clock in nanoseconds: the drivers' uptime and absolute time alike.
inline uint64_t uptimeNs(const DriverQueue& queue) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(queue.now().time_since_epoch()).count());
}

}  // namespace corvdrv
