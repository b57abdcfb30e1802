#include "CrossPlatform/travex/lib/orsolo/src/LogRateLimit.h"

namespace corvane::orsolo {

bool LogRateLimit::Allow(const std::string& key, int64_t now, size_t& heldBack) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    if (entries_.size() >= kMaxKeys) {
      // Those not reported for an interval are done with; else the newcomer shares one entry.
      std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.lastReport >= interval_; });
    }
    const std::string slot = entries_.size() >= kMaxKeys ? std::string() : key;
    found = entries_.find(slot);
    if (found == entries_.end()) {
      entries_.emplace(slot, Entry{now, 0});
      heldBack = 0;
      return true;
    }
  }
  Entry& entry = found->second;
  if (now - entry.lastReport < interval_) {
    ++entry.heldBack;
    return false;
  }
  heldBack = entry.heldBack;
  entry = {now, 0};
  return true;
}

}  // namespace corvane::orsolo
