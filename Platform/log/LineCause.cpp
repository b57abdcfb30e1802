#include "Platform/log/LineCause.h"

#include <utility>

namespace platform_log {
namespace {
thread_local const LineCause* tl_cause = nullptr;
}  // namespace

LineCauseScope::LineCauseScope(const LineCause* cause) : previous_(std::exchange(tl_cause, cause)) {}

LineCauseScope::~LineCauseScope() { tl_cause = previous_; }

const LineCause* swapCause(const LineCause* cause) { return std::exchange(tl_cause, cause); }

std::optional<std::string> admitCaused(std::string_view tag, const char* format, bool limited) {
  const LineCause* cause = tl_cause;
  if (!limited || !cause || !cause->limiter) return std::string();
  std::string key = cause->source;
  key.append(1, '\x1f').append(tag).append(1, '\x1f').append(format ? format : "");
  const auto heldBack = cause->limiter->admit(key);
  if (!heldBack) return std::nullopt;
  return LogRateLimiter::heldBackNote(*heldBack);
}

}  // namespace platform_log
