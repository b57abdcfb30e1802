#pragma once
// The ClientHellos this host saw lately. A peer makes a fresh key pair for every connection,
// so a hello carrying a public key seen before is a copy of one sent already (somebody
// sends what it captured again, from anywhere), never a new handshake: it is refused
// before it costs a key pair or a token of the handshake budget. A hello is remembered for
// the memory's length from the last time it was seen, so that it stays known while its
// sender may still wait for the answer and for as long as copies keep coming; at most
// kMaxRemembered are, and the one seen longest ago goes first.
//
// What is remembered is a digest of the public key as the hello opened (what its sender
// signed), so a copy in a frame relabelled or extended is the same hello.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <span>
#include <utility>

namespace corvane::orsolo {

class HelloReplayMemory {
 public:
  static constexpr size_t kMaxRemembered = 4096;
  using Digest = std::array<uint8_t, 32>;

  // Remembers each hello for `seconds` from the last time it was seen.
  explicit HelloReplayMemory(int64_t seconds) : seconds_(seconds) {}

  static Digest DigestOf(std::span<const uint8_t> publicKey);

  // Whether the hello was seen within the memory's length before `now` (seconds); it is
  // remembered as seen at `now` either way.
  bool SeenBefore(const Digest& digest, int64_t now);

  size_t GetRememberedCount() const;

 private:
  void Forget(int64_t now);

  const int64_t seconds_;
  mutable std::mutex mutex_;
  // (digest, last seen), the one seen longest ago first; and where each digest stands.
  std::list<std::pair<Digest, int64_t>> sightings_;
  std::map<Digest, std::list<std::pair<Digest, int64_t>>::iterator> entries_;
};

}  // namespace corvane::orsolo
