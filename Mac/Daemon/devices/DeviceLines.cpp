#include "Mac/Daemon/devices/DeviceLines.h"

#include <cstdio>

#include "Platform/runloop/RunLoop.h"

namespace {

platform_log::LogRateLimiter& deviceLines() {
  static platform_log::LogRateLimiter limiter(platform_log::LogRateLimiter::kDefaultInterval, [] {
    const runloop::RunLoop* main = runloop::RunLoop::main();
    return main ? main->now() : std::chrono::steady_clock::now();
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
