#pragma once
// One layer's log: its lines go to the sink the program sets for that layer; without one,
// errors and warnings go to standard error as "tag: message" and the rest is dropped.
// Safe to use from any thread; a sink is called outside the channel's lock, so it may log
// again or set another sink.

#include <functional>
#include <mutex>
#include <string_view>

#include "Platform/log/LogLevel.h"

namespace platform_log {

class LogChannel {
 public:
  using Sink = std::function<void(Level, std::string_view tag, std::string_view message)>;

  void setSink(Sink sink);
  // Whether a line of `level` goes anywhere (a sink is set, or it is an error or a warning).
  bool takes(Level level) const;
  void write(Level level, std::string_view tag, std::string_view message) const;

 private:
  Sink current() const;

  mutable std::mutex mutex_;
  Sink sink_;
};

}  // namespace platform_log
