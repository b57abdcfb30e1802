#pragma once
// How much handshake work this host may be made to do: each ClientHello answered takes
// one token of its address's bucket (kCapacity tokens, one back every kRefillSeconds) and,
// unless the address is a member's, one of the bucket all strangers share (kTotalCapacity,
// one back every kTotalRefillSeconds); so hellos replayed on new connections, from one
// address or from many, cost no more key pairs once the buckets are empty, while the
// host's members still have their own. A hello is refused without taking anything when a
// bucket it needs is empty. A full address bucket is forgotten; at most kMaxSources
// addresses are tracked (a newcomer beyond that counts as the fullest: it is refused until
// a bucket fills again).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace corvane::orsolo {

class HandshakeBudget {
 public:
  static constexpr int64_t kCapacity = 8;
  static constexpr int64_t kRefillSeconds = 5;
  static constexpr int64_t kTotalCapacity = 16;
  static constexpr int64_t kTotalRefillSeconds = 2;
  static constexpr size_t kMaxSources = 4096;

  enum class Verdict { kTaken, kSourceSpent, kStrangersSpent };
  // Takes a token for `source` at `now` (seconds), and one of the shared bucket unless
  // `member`; takes none when a bucket it needs is empty, and says which.
  Verdict Take(const std::string& source, int64_t now, bool member);

 private:
  struct Bucket {
    int64_t tokens = 0;
    int64_t since = 0;  // when the tokens were last counted
  };
  // Adds what came back since the bucket was last counted.
  static void Refill(Bucket& bucket, int64_t now, int64_t capacity, int64_t refillSeconds);
  static void Spend(Bucket& bucket, int64_t now, int64_t capacity);

  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
  Bucket total_{kTotalCapacity, 0};
};

}  // namespace corvane::orsolo
