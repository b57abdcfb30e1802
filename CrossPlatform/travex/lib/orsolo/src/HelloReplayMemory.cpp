#include "CrossPlatform/travex/lib/orsolo/src/HelloReplayMemory.h"

#include <openssl/sha.h>

namespace corvane::orsolo {

HelloReplayMemory::Digest HelloReplayMemory::DigestOf(std::span<const uint8_t> publicKey) {
  Digest digest{};
  SHA256(publicKey.data(), publicKey.size(), digest.data());
  return digest;
}

bool HelloReplayMemory::SeenBefore(const Digest& digest, int64_t now) {
  std::lock_guard lock(mutex_);
  Forget(now);
  if (auto found = entries_.find(digest); found != entries_.end()) {
    sightings_.splice(sightings_.end(), sightings_, found->second);
    found->second->second = now;
    return true;
  }
  if (entries_.size() >= kMaxRemembered) {
    entries_.erase(sightings_.front().first);
    sightings_.pop_front();
  }
  sightings_.emplace_back(digest, now);
  entries_.emplace(digest, std::prev(sightings_.end()));
  return false;
}

size_t HelloReplayMemory::GetRememberedCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void HelloReplayMemory::Forget(int64_t now) {
  while (!sightings_.empty() && now - sightings_.front().second >= seconds_) {
    entries_.erase(sightings_.front().first);
    sightings_.pop_front();
  }
}

}  // namespace corvane::orsolo
