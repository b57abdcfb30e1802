/*
 * Keeps the digests in two containers under one mutex, one ordered by digest for the lookup and
 * one by expiry for the removal, and changes both together so that they hold the same entries. A
 * take first drops what has expired, then looks the digest up, and pushes out the entry nearest
 * its expiry only when a new digest finds the guard full.
 */
#include "CrossPlatform/travex/lib/orsolo/src/DatagramReplayGuard.h"

#include <openssl/sha.h>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {

const char* DatagramReplayGuard::VerdictToString(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFresh:
      return "fresh";
    case Verdict::kTaken:
      return "taken";
  }
  return "?";
}

DatagramReplayGuard::Digest DatagramReplayGuard::DigestOf(std::span<const uint8_t> payload) {
  Digest digest{};
  SHA256(payload.data(), payload.size(), digest.data());
  return digest;
}

DatagramReplayGuard::Verdict DatagramReplayGuard::Take(const Digest& digest, const std::string& sender, int64_t now,
                                                       int64_t keepFor) {
  std::lock_guard lock(mutex_);
  // Must come before the lookup: a digest taken at 100 with keepFor 60 is refused at 159 and fresh
  // again at 160.
  Forget(now);
  if (taken_.contains(digest)) {
    ORSOLO_LOG_LIMITED(refusalLog_, sender, kInfo, "Refused a discovery datagram from %s that was taken before.\n",
                       sender.c_str());
    return Verdict::kTaken;
  }
  if (taken_.size() >= kMaxRemembered) {
    taken_.erase(expiries_.begin()->second);
    expiries_.erase(expiries_.begin());
  }
  taken_.emplace(digest, now + keepFor);
  expiries_.emplace(now + keepFor, digest);
  return Verdict::kFresh;
}

size_t DatagramReplayGuard::GetRememberedCount() const {
  std::lock_guard lock(mutex_);
  return taken_.size();
}

void DatagramReplayGuard::Forget(int64_t now) {
  while (!expiries_.empty() && expiries_.begin()->first <= now) {
    taken_.erase(expiries_.begin()->second);
    expiries_.erase(expiries_.begin());
  }
}

}  // namespace corvane::orsolo
