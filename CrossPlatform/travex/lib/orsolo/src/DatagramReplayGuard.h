#pragma once
// What keeps a captured discovery datagram from being sent again. Every datagram carries
// in its protected sequence the sender's time in seconds (high 32 bits) and 32 random
// bits. A receiver takes a sequence once per device: a second datagram with it (a copy
// that came over another adapter, or a replay) is dropped, and so is one whose time lies
// more than the window from the receiver's clock. The memory holds only sequences of
// datagrams that were authenticated, and only while their time is within the window
// (so it spans twice the window); a refusal for time is logged once per sending host and
// hour, with the offset.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace corvane::orsolo {

class DatagramReplayGuard {
 public:
  static constexpr int64_t kRefusalLogInterval = 3600;

  enum class Verdict { kFresh, kTaken, kOutOfWindow };
  static const char* VerdictToString(Verdict verdict);

  // A new sequence for a datagram sent at `now` (seconds since 1970).
  static uint64_t MakeSequence(int64_t now);
  static int64_t TimeOf(uint64_t sequence) { return static_cast<int64_t>(sequence >> 32); }

  // Checks the sequence of an authenticated datagram for `device` from `sender` (an
  // address text) and takes it when fresh. Logs what it refuses.
  Verdict Take(const std::string& device, uint64_t sequence, const std::string& sender, int64_t now, int64_t window);

  size_t GetRememberedCount() const;

 private:
  void Forget(int64_t now, int64_t window);

  mutable std::mutex mutex_;
  // By device: the sequences taken, ordered by their time.
  std::map<std::string, std::set<uint64_t>> taken_;
  std::map<std::string, int64_t> lastRefusalLog_;
};

}  // namespace corvane::orsolo
