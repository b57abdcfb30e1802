#include "CrossPlatform/travex/lib/orsolo/src/DatagramReplayGuard.h"

#include <openssl/rand.h>

#include <cstdlib>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/OpenSslError.h"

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

uint64_t DatagramReplayGuard::MakeSequence(int64_t now) {
  uint32_t random = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&random), sizeof(random)) != 1) {
    throw net::OpenSslError(NET_HERE, "RAND_bytes");
  }
  return (static_cast<uint64_t>(static_cast<uint32_t>(now)) << 32) | random;
}

DatagramReplayGuard::Verdict DatagramReplayGuard::Take(const std::string& device, uint64_t sequence,
                                                       const std::string& sender, int64_t now, int64_t window) {
  std::lock_guard lock(mutex_);
  Forget(now, window);
  int64_t offset = TimeOf(sequence) - now;
  if (std::llabs(offset) > window) {
    auto logged = lastRefusalLog_.find(sender);
    if (logged == lastRefusalLog_.end() || now - logged->second >= kRefusalLogInterval) {
      lastRefusalLog_[sender] = now;
      ORSOLO_LOG(kWarning, "Refused a discovery datagram from %s: its time is %lld s off this host's clock.\n",
                 sender.c_str(), static_cast<long long>(offset));
    }
    return Verdict::kOutOfWindow;
  }
  if (!taken_[device].insert(sequence).second) {
    ORSOLO_LOG(kInfo, "Refused a discovery datagram from %s that was taken before.\n", sender.c_str());
    return Verdict::kTaken;
  }
  return Verdict::kFresh;
}

size_t DatagramReplayGuard::GetRememberedCount() const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const auto& [device, sequences] : taken_) count += sequences.size();
  return count;
}

void DatagramReplayGuard::Forget(int64_t now, int64_t window) {
  // A sequence whose time is more than the window behind the clock would be refused
  // anyway; ordered by time, those are the first of each set.
  uint64_t oldest = now - window > 0 ? static_cast<uint64_t>(now - window) << 32 : 0;
  for (auto device = taken_.begin(); device != taken_.end();) {
    auto& sequences = device->second;
    sequences.erase(sequences.begin(), sequences.lower_bound(oldest));
    device = sequences.empty() ? taken_.erase(device) : std::next(device);
  }
}

}  // namespace corvane::orsolo
