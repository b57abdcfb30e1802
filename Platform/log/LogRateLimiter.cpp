#include "Platform/log/LogRateLimiter.h"

#include <utility>

namespace platform_log {

namespace {
// The entry the sources beyond kMaxSources share (no source's own name is empty: they are
// told apart by a prefix the callers give them, and an empty one is taken as this one).
const std::string kOverflow;
}  // namespace

LogRateLimiter::LogRateLimiter(std::chrono::steady_clock::duration interval, Clock clock, Scheduler scheduler)
    : interval_(interval), clock_(std::move(clock)), scheduler_(std::move(scheduler)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

std::optional<std::uint64_t> LogRateLimiter::admit(const std::string& source, const std::function<HeldLine()>& held) {
  const auto now = clock_();
  std::unique_lock lock(mutex_);
  auto found = sources_.find(source);
  if (found == sources_.end()) {
    if (sources_.size() >= kMaxSources)
      std::erase_if(sources_, [&](const auto& entry) {
        return now - entry.second.lastLine >= interval_ && !entry.second.latestHeld;
      });
    const std::string& key = sources_.size() >= kMaxSources ? kOverflow : source;
    found = sources_.find(key);
    if (found == sources_.end()) {
      sources_.emplace(key, Source{now, 0, {}});
      return 0;
    }
  }
  Source& entry = found->second;
  if (now - entry.lastLine < interval_) {
    ++entry.heldBack;
    if (scheduler_ && held) {
      const bool first = !entry.latestHeld;
      entry.latestHeld = held();
      if (first && entry.latestHeld) {
        const auto delay = entry.lastLine + interval_ - now;
        const std::string key = found->first;
        lock.unlock();
        scheduler_(delay, [this, key] { writeHeld(key); });
      }
    }
    return std::nullopt;
  }
  const std::uint64_t heldBack = entry.heldBack;
  entry = {now, 0, {}};
  return heldBack;
}

void LogRateLimiter::writeHeld(const std::string& source) {
  HeldLine line;
  std::uint64_t before = 0;
  {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    auto found = sources_.find(source);
    if (found == sources_.end() || !found->second.latestHeld) return;
    Source& entry = found->second;
    // A line came after the interval the task was for, and a later one is held: that one's
    // own interval has its own task.
    if (now - entry.lastLine < interval_) return;
    line = std::move(entry.latestHeld);
    before = entry.heldBack - 1;
    // The held line is the source's line of this interval.
    entry = {now, 0, {}};
  }
  line(heldBackNote(before));
}

std::string LogRateLimiter::heldBackNote(std::uint64_t heldBack) {
  if (heldBack == 0) return {};
  return " (" + std::to_string(heldBack) + " more like it held back)";
}

}  // namespace platform_log
