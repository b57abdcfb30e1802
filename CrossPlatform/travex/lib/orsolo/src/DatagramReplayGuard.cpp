#include "CrossPlatform/travex/lib/orsolo/src/DatagramReplayGuard.h"

#include <openssl/sha.h>

#include <cstdlib>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {

const char* DatagramReplayGuard::VerdictToString(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFresh:
      return "fresh";
    case Verdict::kTaken:
      return "taken";
    case Verdict::kOutOfWindow:
      return "out of window";
  }
  return "?";
}

DatagramReplayGuard::Digest DatagramReplayGuard::DigestOf(std::span<const uint8_t> payload) {
  Digest digest{};
  SHA256(payload.data(), payload.size(), digest.data());
  return digest;
}

DatagramReplayGuard::Verdict DatagramReplayGuard::CheckTime(int64_t sentAt, const std::string& sender, int64_t now,
                                                            int64_t window) {
  int64_t offset = sentAt - now;
  if (std::llabs(offset) <= window) return Verdict::kFresh;
  std::lock_guard lock(mutex_);
  auto logged = lastRefusalLog_.find(sender);
  if (logged == lastRefusalLog_.end() || now - logged->second >= kRefusalLogInterval) {
    lastRefusalLog_[sender] = now;
    ORSOLO_LOG(kWarning, "Refused a discovery datagram from %s: its time is %lld s off this host's clock.\n",
               sender.c_str(), static_cast<long long>(offset));
  }
  return Verdict::kOutOfWindow;
}

DatagramReplayGuard::Verdict DatagramReplayGuard::Take(const Digest& digest, const std::string& sender, int64_t now,
                                                       int64_t keepFor) {
  std::lock_guard lock(mutex_);
  Forget(now);
  if (taken_.contains(digest)) {
    ORSOLO_LOG(kInfo, "Refused a discovery datagram from %s that was taken before.\n", sender.c_str());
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
