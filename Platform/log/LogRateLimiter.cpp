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

std::optional<std::uint64_t> LogRateLimiter::admit(const std::string& source, const std::function<HeldLine()>& held,
                                                   const std::string& group) {
  const auto now = clock_();
  std::unique_lock lock(mutex_);
  auto found = sources_.find(source);
  std::optional<std::uint64_t> admitted;
  if (found == sources_.end()) {
    if (sources_.size() >= kMaxSources)
      std::erase_if(sources_, [&](const auto& entry) {
        return now - entry.second.lastLine >= interval_ && !entry.second.latestHeld;
      });
    const bool overflow = sources_.size() >= kMaxSources;
    const std::string& key = overflow ? kOverflow : source;
    found = sources_.find(key);
    if (found == sources_.end()) {
      // The shared entry is no one's: it belongs to no group.
      found = sources_.emplace(key, Source{now, 0, {}, 0, overflow ? std::string() : group}).first;
      admitted = 0;
    }
  }
  Source& entry = found->second;
  if (!admitted && now - entry.lastLine < interval_) {
    ++entry.heldBack;
    if (scheduler_ && held) {
      const bool first = !entry.latestHeld;
      if (!first) forgetHeld(entry);
      entry.latestHeld = held();
      if (entry.latestHeld && !entry.group.empty()) {
        entry.heldAt = ++heldCount_;
        heldOfGroups_[entry.group].emplace(entry.heldAt, found->first);
      }
      if (first && entry.latestHeld) {
        const auto delay = entry.lastLine + interval_ - now;
        const std::string key = found->first;
        lock.unlock();
        scheduler_(delay, [this, key] { writeHeld(key); });
      }
    }
    return std::nullopt;
  }
  if (!admitted) {
    admitted = entry.heldBack;
    // The line held back in the interval before is superseded by this one, which counts it.
    if (entry.latestHeld) forgetHeld(entry);
    entry = {now, 0, {}, 0, std::move(entry.group)};
  }
  // What the group held back came before this line: it is written first.
  std::vector<Taken> before = entry.group.empty() ? std::vector<Taken>{} : takeHeldOfGroup(entry.group, now);
  lock.unlock();
  for (Taken& taken : before) taken.line(taken.note);
  return admitted;
}

void LogRateLimiter::writeHeld(const std::string& source) {
  std::vector<Taken> lines;
  {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    auto found = sources_.find(source);
    if (found == sources_.end() || !found->second.latestHeld) return;
    Source& entry = found->second;
    // A line came after the interval the task was for, and a later one is held: that one's
    // own interval has its own task.
    if (now - entry.lastLine < interval_) return;
    if (!entry.group.empty()) lines = takeHeldOfGroup(entry.group, now, entry.heldAt);
    lines.push_back(take(found, now));
  }
  for (Taken& taken : lines) taken.line(taken.note);
}

std::vector<LogRateLimiter::Taken> LogRateLimiter::takeHeldOfGroup(const std::string& group,
                                                                   std::chrono::steady_clock::time_point now,
                                                                   std::uint64_t before) {
  std::vector<std::string> sources;
  if (const auto held = heldOfGroups_.find(group); held != heldOfGroups_.end())
    for (auto it = held->second.begin(); it != held->second.end() && it->first < before; ++it)
      sources.push_back(it->second);
  std::vector<Taken> lines;
  for (const std::string& source : sources) lines.push_back(take(sources_.find(source), now));
  return lines;
}

LogRateLimiter::Taken LogRateLimiter::take(Sources::iterator entry, std::chrono::steady_clock::time_point now) {
  Source& source = entry->second;
  forgetHeld(source);
  Taken taken{std::move(source.latestHeld), heldBackNote(source.heldBack - 1)};
  // The held line is the source's line of this interval.
  source = {now, 0, {}, 0, std::move(source.group)};
  return taken;
}

void LogRateLimiter::forgetHeld(const Source& source) {
  if (source.group.empty()) return;
  const auto held = heldOfGroups_.find(source.group);
  if (held == heldOfGroups_.end()) return;
  held->second.erase(source.heldAt);
  if (held->second.empty()) heldOfGroups_.erase(held);
}

std::string LogRateLimiter::heldBackNote(std::uint64_t heldBack) {
  if (heldBack == 0) return {};
  return " (" + std::to_string(heldBack) + " more like it held back)";
}

}  // namespace platform_log
