#pragma once
// A limit on log lines about one thing (a sender's address): at most one report per
// interval, which tells how many were held back since the one before. At most kMaxKeys
// things are tracked; beyond them every newcomer shares one entry.
//
// ORSOLO_LOG_LIMITED writes a line when the limit allows it and, after it, how many lines
// about the same thing it held back since the last one.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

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

#define ORSOLO_LOG_LIMITED(limit, key, now, level, ...)                                                   \
  do {                                                                                                     \
    const std::string limitedKey_ = (key);                                                                 \
    if (size_t heldBack_ = 0; (limit).Allow(limitedKey_, (now), heldBack_)) {                              \
      ORSOLO_LOG(level, __VA_ARGS__);                                                                      \
      if (heldBack_ > 0) {                                                                                 \
        ORSOLO_LOG(level, "%zu more lines like it about %s were held back since the last one.\n", heldBack_, \
                   limitedKey_.c_str());                                                                   \
      }                                                                                                    \
    }                                                                                                      \
  } while (false)
