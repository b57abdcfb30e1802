/*
 * Hands each line to a copy of the sink taken under the lock, or falls back to standard error for
 * the two most severe levels.
 */
#include "Platform/log/LogChannel.h"

#include <cstdio>
#include <utility>

namespace platform_log {

void LogChannel::setSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

LogChannel::Sink LogChannel::current() const {
  std::lock_guard lock(mutex_);
  return sink_;
}

bool LogChannel::takes(Level level) const {
  // Lower values are more severe, so this covers Error and Warning without taking the lock.
  if (level <= Level::Warning) return true;
  std::lock_guard lock(mutex_);
  return static_cast<bool>(sink_);
}

void LogChannel::write(Level level, std::string_view tag, std::string_view message) const {
  // Calling the copy with the mutex released lets a sink log or set another sink without deadlock;
  // a sink just replaced may still get a line.
  if (const Sink sink = current()) {
    sink(level, tag, message);
  } else if (level <= Level::Warning) {
    // The lengths are passed because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(), static_cast<int>(message.size()),
                 message.data());
  }
}

}  // namespace platform_log
