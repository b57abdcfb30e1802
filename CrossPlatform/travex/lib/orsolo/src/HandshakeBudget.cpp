#include "CrossPlatform/travex/lib/orsolo/src/HandshakeBudget.h"

#include <algorithm>

namespace corvane::orsolo {

void HandshakeBudget::Refill(Bucket& bucket, int64_t now, int64_t capacity, int64_t refillSeconds) {
  if (now <= bucket.since) return;
  const int64_t back = (now - bucket.since) / refillSeconds;
  if (back == 0) return;
  bucket.tokens = std::min(capacity, bucket.tokens + back);
  bucket.since = bucket.tokens == capacity ? now : bucket.since + back * refillSeconds;
}

void HandshakeBudget::Spend(Bucket& bucket, int64_t now, int64_t capacity) {
  if (bucket.tokens == capacity) bucket.since = now;
  --bucket.tokens;
}

HandshakeBudget::Verdict HandshakeBudget::Take(const std::string& source, int64_t now, bool member) {
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(source);
  if (found == buckets_.end()) {
    if (buckets_.size() >= kMaxSources) {
      for (auto entry = buckets_.begin(); entry != buckets_.end();) {
        Refill(entry->second, now, kCapacity, kRefillSeconds);
        entry = entry->second.tokens == kCapacity ? buckets_.erase(entry) : std::next(entry);
      }
      if (buckets_.size() >= kMaxSources) return Verdict::kSourceSpent;
    }
    found = buckets_.emplace(source, Bucket{kCapacity, now}).first;
  }
  Bucket& bucket = found->second;
  Refill(bucket, now, kCapacity, kRefillSeconds);
  if (bucket.tokens == 0) return Verdict::kSourceSpent;
  if (!member) {
    Refill(total_, now, kTotalCapacity, kTotalRefillSeconds);
    if (total_.tokens == 0) return Verdict::kStrangersSpent;
    Spend(total_, now, kTotalCapacity);
  }
  Spend(bucket, now, kCapacity);
  return Verdict::kTaken;
}

}  // namespace corvane::orsolo
