#include "Mac/Daemon/devices/DeviceLines.h"

#include <cstdio>

#include "Platform/log/RunLoopLineLimiter.h"

namespace {

platform_log::LogRateLimiter& deviceLines() {
  // The minute is that of the loop the line is written on (a test's fake clock).
  // Never ended: the loops' timers of held lines hold it to the process's end.
  static auto* const limiter = new platform_log::RunLoopLineLimiter;
  return *limiter;
}

}  // namespace

platform_log::LineCause DeviceLineScope::causeOf(std::string device) { return {&deviceLines(), std::move(device)}; }

DeviceLineScope::DeviceLineScope(std::string device) : cause_(causeOf(std::move(device))) {}

std::string DeviceLineScope::sourceOf(const std::shared_ptr<vurov::IDevice>& device) {
  char text[32];
  std::snprintf(text, sizeof text, "device %p", static_cast<const void*>(device.get()));
  return text;
}

DeviceLineScope::DeviceLineScope(const std::shared_ptr<vurov::IDevice>& device) : DeviceLineScope(sourceOf(device)) {}
