#pragma once
// A failure that lasts (no system bus, a service that is not there) and is met again at
// every try: its line is written when it begins and not again while it lasts; once a try
// succeeds it is over, and the next failure is written again. Lines go to the platform
// log with the tag and level given. Safe from any thread.

#include <atomic>
#include <string>

#include "Platform/log/LogLevel.h"

namespace platform_log {

class LastingFailure {
 public:
  LastingFailure(Level level, const char* tag) : level_(level), tag_(tag) {}

  // A try failed for `why`: written when no failure was written since the last success.
  void failed(const std::string& why);
  // A try succeeded: the failure, if any, is over.
  void recovered() { lasting_ = false; }
  bool lasting() const { return lasting_; }

 private:
  const Level level_;
  const char* const tag_;
  std::atomic<bool> lasting_{false};
};

}  // namespace platform_log
