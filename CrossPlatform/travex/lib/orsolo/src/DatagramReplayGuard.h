#pragma once
// What keeps a captured discovery datagram from being taken twice. The receiver remembers
// a digest of the opened plaintext of every datagram it took (so a copy relabelled with
// another packet id, or with blocks appended to its payload, is the same datagram) for as
// long as its taker says, counted from its arrival, and drops a datagram whose digest it remembers: a copy that came over another
// adapter, or a replay. The times a beacon or ping carries are its sender's clock, which
// may lie any distance from this one (they are translated, never compared): they play no
// part here. A drop is reported once per sender and minute, with the number held back.
//
// Only datagrams that were authenticated are remembered, at most kMaxRemembered (the
// oldest go first).

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/LogRateLimit.h"

namespace corvane::orsolo {

class HostContext;

class DatagramReplayGuard {
 public:
  static constexpr int64_t kRefusalLogInterval = 60;
  static constexpr size_t kMaxRemembered = 65536;

  using Digest = std::array<uint8_t, 32>;
  // Drop lines go by the host's clock.
  explicit DatagramReplayGuard(const HostContext& context) : refusalLog_(context, kRefusalLogInterval) {}

  static Digest DigestOf(std::span<const uint8_t> payload);

  enum class Verdict { kFresh, kTaken };
  static const char* VerdictToString(Verdict verdict);

  // Takes the datagram with `digest` from `sender` (an address text) when it is not
  // remembered, and remembers it until `now + keepFor`.
  Verdict Take(const Digest& digest, const std::string& sender, int64_t now, int64_t keepFor);

  size_t GetRememberedCount() const;

 private:
  void Forget(int64_t now);

  mutable std::mutex mutex_;
  // Digest -> until when it is kept, and the same by that time.
  std::map<Digest, int64_t> taken_;
  std::multimap<int64_t, Digest> expiries_;
  LogRateLimit refusalLog_;
};

}  // namespace corvane::orsolo
