#include "CrossPlatform/plugin_manager/src/PluginLog.h"

#include <unistd.h>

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

void write(const Observer& observer, const char* tag, unsigned level, const char* function, const std::string& text) {
  XLOG_NAMESPACE::xTrace2a(tag, level, function, "%s", text.c_str());
  if (observer) observer(Line{tag, level, function, text});
}

}  // namespace

void trace(const char* tag, unsigned level, const char* function, const char* fmt, ...) {
  const Observer observer = currentObserver();
  if (!observer && !XLOG_NAMESPACE::GetLoggingEnabled()) return;
  va_list args;
  va_start(args, fmt);
  const std::string text = format(fmt, args);
  va_end(args);
  write(observer, tag, level, function, text);
}

void traceFrom(platform_log::LogRateLimiter& limiter, const std::optional<uid_t>& peer, const char* tag,
               unsigned level, const char* function, const char* fmt, ...) {
  const Observer observer = currentObserver();
  if (!observer && !XLOG_NAMESPACE::GetLoggingEnabled()) return;
  std::optional<std::uint64_t> heldBack = 0;
  if (peer != ::getuid()) {
    const std::string source = peer ? "user " + std::to_string(*peer) : std::string("an unknown user");
    heldBack = limiter.admit(source + '\n' + fmt);
  }
  if (!heldBack) return;
  va_list args;
  va_start(args, fmt);
  const std::string text = format(fmt, args) + platform_log::LogRateLimiter::heldBackNote(*heldBack);
  va_end(args);
  write(observer, tag, level, function, text);
}

platform_log::LogRateLimiter::Clock hostClock() {
  return [] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(host_clock::NowMilliseconds())); };
}

void setObserver(Observer observer) {
  std::lock_guard lock(observerMutex());
  observerStorage() = std::move(observer);
}

}  // namespace plugin_log
