#include "Mac/Daemon/devices/DeviceLines.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

#include "Platform/runloop/RunLoop.h"

namespace {

platform_log::LogRateLimiter& deviceLines() {
  // The minute is that of the loop the line is written on (a test's fake clock).
  static platform_log::LogRateLimiter limiter(
      platform_log::LogRateLimiter::kDefaultInterval,
      [] {
        const runloop::RunLoop* loop = runloop::RunLoop::current();
        return loop ? loop->now() : std::chrono::steady_clock::now();
      },
      // A held line is written when its minute ends on the loop of the thread that held it
      // (the device objects' loop); a library thread without one keeps it for the count.
      [](std::chrono::steady_clock::duration delay, std::function<void()> task) {
        if (runloop::RunLoop* loop = runloop::RunLoop::current())
          loop->addTimer(std::chrono::duration_cast<runloop::Duration>(delay), std::move(task));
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
