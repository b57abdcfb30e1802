#pragma once
// A limiter for the lines of a source written on run loops' threads (a device's, a
// caller's): its minute is that of the writing thread's loop (a test's fake clock; the
// steady clock on a thread without one), and the last line it holds back in a minute on a
// loop's thread is written on that loop when the minute ends, so a flood's last word is
// never lost to the quiet after it. The loops' timers hold the limiter: it outlives them
// (one made for the process and never ended).

#include <chrono>

#include "Platform/log/LogRateLimiter.h"

namespace platform_log {

class RunLoopLineLimiter : public LogRateLimiter {
 public:
  explicit RunLoopLineLimiter(std::chrono::steady_clock::duration interval = kDefaultInterval);
};

}  // namespace platform_log
