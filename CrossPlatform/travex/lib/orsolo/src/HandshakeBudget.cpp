#include "CrossPlatform/travex/lib/orsolo/src/HandshakeBudget.h"

#include <algorithm>

namespace corvane::orsolo {

void HandshakeBudget::Refill(Bucket& bucket, int64_t now) {
  if (now <= bucket.since) return;
  const int64_t back = (now - bucket.since) / kRefillSeconds;
  if (back == 0) return;
  bucket.tokens = std::min(kCapacity, bucket.tokens + back);
  bucket.since = bucket.tokens == kCapacity ? now : bucket.since + back * kRefillSeconds;
}

bool HandshakeBudget::Take(const std::string& source, int64_t now) {
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(source);
  if (found == buckets_.end()) {
    if (buckets_.size() >= kMaxSources) {
      for (auto entry = buckets_.begin(); entry != buckets_.end();) {
        Refill(entry->second, now);
        entry = entry->second.tokens == kCapacity ? buckets_.erase(entry) : std::next(entry);
      }
      if (buckets_.size() >= kMaxSources) return false;
    }
    found = buckets_.emplace(source, Bucket{kCapacity, now}).first;
  }
  Bucket& bucket = found->second;
  Refill(bucket, now);
  if (bucket.tokens == 0) return false;
  if (bucket.tokens == kCapacity) bucket.since = now;
  --bucket.tokens;
  return true;
}

}  // namespace corvane::orsolo
