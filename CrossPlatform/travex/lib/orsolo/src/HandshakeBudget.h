#pragma once
// How much handshake work one address may cost this host: each ClientHello answered takes
// one token of its address's bucket (kCapacity tokens, one back every kRefillSeconds), so
// hellos replayed on new connections cost no more key pairs once the bucket is empty. A
// full bucket is forgotten; at most kMaxSources addresses are tracked (a newcomer beyond
// that counts as the fullest: it is refused until a bucket fills again).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace corvane::orsolo {

class HandshakeBudget {
 public:
  static constexpr int64_t kCapacity = 8;
  static constexpr int64_t kRefillSeconds = 5;
  static constexpr size_t kMaxSources = 4096;

  // Takes a token for `source` at `now` (seconds); false when its bucket is empty.
  bool Take(const std::string& source, int64_t now);

 private:
  struct Bucket {
    int64_t tokens = kCapacity;
    int64_t since = 0;  // when the tokens were last counted
  };
  // Adds what came back since the bucket was last counted.
  static void Refill(Bucket& bucket, int64_t now);

  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace corvane::orsolo
