/*
 * Runs the platform log's limiter on the host's seconds, wrapped as steady_clock time points
 * without reading that clock.
 */
#include "CrossPlatform/travex/lib/orsolo/src/LogRateLimit.h"

#include <chrono>

#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"

namespace corvane::orsolo {

LogRateLimit::LogRateLimit(const HostContext& context, int64_t interval)
    : LogRateLimiter(std::chrono::seconds(interval), [&context] {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(context.Now()));
      }) {}

bool LogRateLimit::Allow(const std::string& key, size_t& heldBack) {
  // No value means held back, and `heldBack` is then left as it was; zero still admits.
  std::optional<std::uint64_t> admitted = admit(key);
  if (!admitted) return false;
  heldBack = static_cast<size_t>(*admitted);
  return true;
}

}  // namespace corvane::orsolo
