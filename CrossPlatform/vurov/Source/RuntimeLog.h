#pragma once
// The one place through which the runtime writes its trace lines, to the device library's
// build of the log library. Every trace of the executors, queues, futures and requests
// goes through VUROV_TRACE, which skips the call and the evaluation of its arguments
// entirely while logging is off.
//
// A recording sink can be installed (tests use it to see what the runtime reports);
// while one is installed, traces are formatted and handed to it as well.

#include <atomic>
#include <functional>
#include <string>

#include "CrossPlatform/xlog/src/xlog.h"

namespace vurov::runtime_log {

enum Level : unsigned { kError = 0, kWarning = 1, kInfo = 2, kDebug = 3, kVerbose = 4 };

// Set while a recording sink is installed.
extern std::atomic<bool> g_sink_installed;

// True when a trace call would write anything: a branch on two switches.
inline bool enabled() {
  return GetLoggingEnabled() || g_sink_installed.load(std::memory_order_relaxed);
}

// Writes one trace line (xTrace2a): tag, level, the caller's signature and a printf-like format.
bool trace(const char* tag, unsigned level, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Flushes and shuts the log down before the process is stopped on a fatal error (XLogShutdown).
void shutdown();

struct Record {
  std::string tag;
  unsigned level;
  std::string message;
};
using Sink = std::function<void(const Record&)>;

// Installs (or, with an empty sink, removes) the recording sink. Returns the previous one,
// once no call of it is running on another thread: what it refers to may go then.
Sink set_sink(Sink sink);

}  // namespace vurov::runtime_log

#define VUROV_TRACE(tag, level, ...)                                                      \
  do {                                                                                     \
    if (::vurov::runtime_log::enabled())                                                   \
      ::vurov::runtime_log::trace((tag), (level), __PRETTY_FUNCTION__, __VA_ARGS__);      \
  } while (0)
