#pragma once
// The layer's limit on log lines about one thing others can cause (a sender's address):
// the platform log's limiter on the host's clock, at most one line per interval, which
// tells how many were held back since the one before.
//
// ORSOLO_LOG_LIMITED writes a line when the limit allows it and, after it, how many lines
// about the same thing it held back since the last one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/log/LogRateLimiter.h"

namespace corvane::orsolo {

class HostContext;

class LogRateLimit : public platform_log::LogRateLimiter {
 public:
  // One line per `interval` seconds of the host's clock; the host outlives the limit.
  LogRateLimit(const HostContext& context, int64_t interval);

  // Whether a report about `key` may be written now; when it may, `heldBack` is how many
  // were held back since the last report about it.
  bool Allow(const std::string& key, size_t& heldBack);
};

}  // namespace corvane::orsolo

#define ORSOLO_LOG_LIMITED(limit, key, level, ...)                                                          \
  do {                                                                                                       \
    const std::string limitedKey_ = (key);                                                                   \
    if (size_t heldBack_ = 0; (limit).Allow(limitedKey_, heldBack_)) {                                       \
      ORSOLO_LOG(level, __VA_ARGS__);                                                                        \
      if (heldBack_ > 0) {                                                                                   \
        ORSOLO_LOG(level, "%zu more lines like it about %s were held back since the last one.\n", heldBack_, \
                   limitedKey_.c_str());                                                                     \
      }                                                                                                      \
    }                                                                                                        \
  } while (false)
