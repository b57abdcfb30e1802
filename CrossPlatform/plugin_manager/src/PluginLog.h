#pragma once
// The plug-in host's log lines: tag, level (0 error, 1 warning, 2 information, 3 detail),
// the caller's function and a printf-style format, written through the host's own build of
// the log library. Texts that come from a plug-in are always arguments ("%s"), never the
// format. Tests may watch every line as the log library receives it.

#include <functional>
#include <string>

namespace plugin_log {

inline constexpr const char* kPluginManager = "PluginManager";
inline constexpr const char* kPluginManagerImpl = "PluginManagerImpl";
inline constexpr const char* kPluginMessage = "PluginMessage";
inline constexpr const char* kUntagged = "Untagged";

void trace(const char* tag, unsigned level, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

struct Line {
  std::string tag;
  unsigned level;
  std::string function;
  std::string text;
};
using Observer = std::function<void(const Line&)>;
// Replaces the observer (empty: none). Safe from any thread.
void setObserver(Observer observer);

}  // namespace plugin_log

#define PLUGIN_LOG(tag, level, ...) ::plugin_log::trace(tag, level, __PRETTY_FUNCTION__, __VA_ARGS__)
