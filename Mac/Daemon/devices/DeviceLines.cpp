#include "Mac/Daemon/devices/DeviceLines.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

#include "Platform/runloop/RunLoop.h"

namespace {

// The loop a held line is written on when its minute ends: the writing thread's own, else
// the agent's main loop; none on a thread of a process without one.
runloop::RunLoop* loopForHeldLines() {
  runloop::RunLoop* loop = runloop::RunLoop::current();
  return loop ? loop : runloop::RunLoop::main();
}

platform_log::LogRateLimiter& deviceLines() {
  // The minute is that of the loop the line is written on (a test's fake clock).
  static platform_log::LogRateLimiter limiter(
      platform_log::LogRateLimiter::kDefaultInterval,
      [] {
        const runloop::RunLoop* loop = runloop::RunLoop::current();
        return loop ? loop->now() : std::chrono::steady_clock::now();
      },
      [](std::chrono::steady_clock::duration delay, std::function<void()> task) {
        runloop::RunLoop* loop = loopForHeldLines();
        if (!loop) return;
        if (loop->isCurrent()) {
          loop->addTimer(std::chrono::duration_cast<runloop::Duration>(delay), std::move(task));
          return;
        }
        loop->perform([loop, delay, task = std::move(task)]() mutable {
          loop->addTimer(std::chrono::duration_cast<runloop::Duration>(delay), std::move(task));
        });
      });
  return limiter;
}

std::string addressOf(const void* device) {
  char text[32];
  std::snprintf(text, sizeof text, "device %p", device);
  return text;
}

}  // namespace

platform_log::LineCause DeviceLineScope::causeOf(std::string device) { return {&deviceLines(), std::move(device)}; }

DeviceLineScope::DeviceLineScope(std::string device) : cause_(causeOf(std::move(device))) {}

DeviceLineScope::DeviceLineScope(const std::shared_ptr<vurov::IDevice>& device)
    : DeviceLineScope(addressOf(device.get())) {}
