#include "Platform/log/LogRateLimiter.h"

#include <utility>

namespace platform_log {

namespace {
// The entry the sources beyond kMaxSources share (no source's own name is empty: they are
// told apart by a prefix the callers give them, and an empty one is taken as this one).
const std::string kOverflow;
}  // namespace

LogRateLimiter::LogRateLimiter(std::chrono::steady_clock::duration interval, Clock clock)
    : interval_(interval), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

std::optional<std::uint64_t> LogRateLimiter::admit(const std::string& source) {
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  auto found = sources_.find(source);
  if (found == sources_.end()) {
    if (sources_.size() >= kMaxSources)
      std::erase_if(sources_, [&](const auto& entry) { return now - entry.second.lastLine >= interval_; });
    const std::string& key = sources_.size() >= kMaxSources ? kOverflow : source;
    found = sources_.find(key);
    if (found == sources_.end()) {
      sources_.emplace(key, Source{now, 0});
      return 0;
    }
  }
  Source& entry = found->second;
  if (now - entry.lastLine < interval_) {
    ++entry.heldBack;
    return std::nullopt;
  }
  const std::uint64_t heldBack = entry.heldBack;
  entry = {now, 0};
  return heldBack;
}

std::string LogRateLimiter::heldBackNote(std::uint64_t heldBack) {
  if (heldBack == 0) return {};
  return " (" + std::to_string(heldBack) + " more like it held back)";
}

}  // namespace platform_log
