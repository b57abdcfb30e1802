#include "CrossPlatform/plugin_manager/src/PluginLog.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/ipc/LogFormat.h"

namespace plugin_log {
namespace {

std::mutex& observerMutex() {
  static std::mutex mutex;
  return mutex;
}

Observer& observerStorage() {
  static Observer observer;
  return observer;
}

// Each argument's control characters escaped: no plug-in's or caller's text starts a line.
std::string format(const char* format, va_list args) { return ipc::formatForLog(format, args); }

Observer currentObserver() {
  std::lock_guard lock(observerMutex());
  return observerStorage();
}

platform_log::LogChannel& sinkChannel() {
  static platform_log::LogChannel channel;
  return channel;
}

thread_local std::optional<Cause> tCause;

bool anyoneReads(const Observer& observer, unsigned level) {
  return observer || XLOG_NAMESPACE::GetLoggingEnabled() ||
         sinkChannel().takes(static_cast<platform_log::Level>(std::min(level, 4u)));
}

void write(const Observer& observer, const char* tag, unsigned level, const char* function, const std::string& text) {
  XLOG_NAMESPACE::xTrace2a(tag, level, function, "%s", text.c_str());
  sinkChannel().write(static_cast<platform_log::Level>(std::min(level, 4u)), tag, text);
  if (observer) observer(Line{tag, level, function, text});
}

// Whether a line of `cause` with this tag, level and format may be written now: nullopt
// when it is held back, else the count held back before it.
std::optional<std::uint64_t> admit(const Cause& cause, const char* tag, unsigned level, const char* format) {
  const std::string source = cause.peer ? "user " + std::to_string(*cause.peer) : std::string("an unknown user");
  return cause.limiter->admit(source + '\n' + tag + '\n' + std::to_string(level) + '\n' + format);
}

void writeAdmitted(const Observer& observer, const Cause* cause, const char* tag, unsigned level,
                   const char* function, const char* fmt, va_list args) {
  std::optional<std::uint64_t> heldBack = 0;
  if (cause) heldBack = admit(*cause, tag, level, fmt);
  if (!heldBack) return;
  const std::string text = format(fmt, args) + platform_log::LogRateLimiter::heldBackNote(*heldBack);
  write(observer, tag, level, function, text);
}

}  // namespace

void trace(const char* tag, unsigned level, const char* function, const char* fmt, ...) {
  const Observer observer = currentObserver();
  if (!anyoneReads(observer, level)) return;
  va_list args;
  va_start(args, fmt);
  writeAdmitted(observer, tCause ? &*tCause : nullptr, tag, level, function, fmt, args);
  va_end(args);
}

void traceFrom(platform_log::LogRateLimiter& limiter, const std::optional<uid_t>& peer, const char* tag,
               unsigned level, const char* function, const char* fmt, ...) {
  const Observer observer = currentObserver();
  if (!anyoneReads(observer, level)) return;
  const Cause cause{&limiter, peer};
  va_list args;
  va_start(args, fmt);
  writeAdmitted(observer, &cause, tag, level, function, fmt, args);
  va_end(args);
}

std::optional<Cause> currentCause() { return tCause; }

CauseScope::CauseScope(std::optional<Cause> cause) : previous_(tCause) { tCause = cause; }

CauseScope::~CauseScope() { tCause = previous_; }

platform_log::LogRateLimiter::Clock hostClock(host_clock::Clock clock) {
  return [clock = std::move(clock)] {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock()));
  };
}

void setObserver(Observer observer) {
  std::lock_guard lock(observerMutex());
  observerStorage() = std::move(observer);
}

void setSink(platform_log::LogChannel::Sink sink) { sinkChannel().setSink(std::move(sink)); }

}  // namespace plugin_log
