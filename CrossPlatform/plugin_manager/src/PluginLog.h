#pragma once
// The plug-in host's log lines: tag, level (0 error, 1 warning, 2 information, 3 detail,
// 4 trace: the lines every frame writes), the caller's function and a printf-style format,
// written through the host's own build of the log library and to the sink the program
// sets (the agent's log). Texts that come from a plug-in are always arguments ("%s"), never
// the format. Tests may watch every line as the log library receives it.
//
// Every line a connection can cause, whoever its user (this user's browser connects as
// this user), is written through a limiter: one line a minute per user, tag, level and
// format, with the count of those held back. A line is a connection's when it names its peer
// (traceFrom), or when the thread writes it while a Cause of the connection is in force:
// the server holds one while it handles a connection's frame, and work handed over from
// there holds it again on the main loop.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "Platform/log/LogChannel.h"
#include "Platform/log/LogRateLimiter.h"

namespace plugin_log {

inline constexpr const char* kPluginManager = "PluginManager";
inline constexpr const char* kPluginManagerImpl = "PluginManagerImpl";
inline constexpr const char* kPluginMessage = "PluginMessage";
inline constexpr const char* kUntagged = "Untagged";

void trace(const char* tag, unsigned level, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// A line about a connection whose peer is of the user `peer` (nullopt: unknown): at most
// one a minute per user, tag, level and format through `limiter`, the count of the lines
// held back at the end of the next one.
void traceFrom(platform_log::LogRateLimiter& limiter, const std::optional<uid_t>& peer, const char* tag,
               unsigned level, const char* function, const char* format, ...) __attribute__((format(printf, 6, 7)));

// The connection a line is caused by: its peer's user, and the limiter its lines pass.
struct Cause {
  platform_log::LogRateLimiter* limiter;
  std::optional<uid_t> peer;
};
// The cause of the lines this thread writes now; nullopt: they are the host's own.
std::optional<Cause> currentCause();
// While it lives, the lines this thread writes are `cause`'s (nullopt: the host's own);
// the one made last is in force until it ends.
class CauseScope {
 public:
  explicit CauseScope(std::optional<Cause> cause);
  ~CauseScope();
  CauseScope(const CauseScope&) = delete;
  CauseScope& operator=(const CauseScope&) = delete;

 private:
  std::optional<Cause> previous_;
};

// The clock of the host's limiter: the host's clock, `clock`.
platform_log::LogRateLimiter::Clock hostClock(host_clock::Clock clock);

struct Line {
  std::string tag;
  unsigned level;
  std::string function;
  std::string text;
};
using Observer = std::function<void(const Line&)>;
// Replaces the observer (empty: none). Safe from any thread.
void setObserver(Observer observer);

// Where the lines go besides the host's own log (the program's log), by their level (4 is
// Level::Trace) and tag; empty restores the default: errors and warnings to standard
// error. Safe from any thread.
void setSink(platform_log::LogChannel::Sink sink);

}  // namespace plugin_log

#define PLUGIN_LOG(tag, level, ...) ::plugin_log::trace(tag, level, __PRETTY_FUNCTION__, __VA_ARGS__)
#define PLUGIN_LOG_FROM(limiter, peer, tag, level, ...) \
  ::plugin_log::traceFrom(limiter, peer, tag, level, __PRETTY_FUNCTION__, __VA_ARGS__)
