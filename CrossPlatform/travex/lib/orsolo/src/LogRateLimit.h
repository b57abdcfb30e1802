#pragma once
// A limit on log lines about one thing (a sender's address): at most one report per
// interval, which tells how many were held back since the one before. At most kMaxKeys
// things are tracked; beyond them every newcomer shares one entry.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace corvane::orsolo {

class LogRateLimit {
 public:
  static constexpr size_t kMaxKeys = 4096;

  explicit LogRateLimit(int64_t interval) : interval_(interval) {}

  // Whether a report about `key` may be written at `now` (seconds); when it may,
  // `heldBack` is how many were held back since the last report about it.
  bool Allow(const std::string& key, int64_t now, size_t& heldBack);

 private:
  struct Entry {
    int64_t lastReport = 0;
    size_t heldBack = 0;
  };

  const int64_t interval_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace corvane::orsolo
