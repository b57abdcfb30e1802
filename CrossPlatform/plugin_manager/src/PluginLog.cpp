#include "CrossPlatform/plugin_manager/src/PluginLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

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

}  // namespace

void trace(const char* tag, unsigned level, const char* function, const char* fmt, ...) {
  Observer observer;
  {
    std::lock_guard lock(observerMutex());
    observer = observerStorage();
  }
  if (!observer && !XLOG_NAMESPACE::GetLoggingEnabled()) return;
  va_list args;
  va_start(args, fmt);
  const std::string text = format(fmt, args);
  va_end(args);
  XLOG_NAMESPACE::xTrace2a(tag, level, function, "%s", text.c_str());
  if (observer) observer(Line{tag, level, function, text});
}

void setObserver(Observer observer) {
  std::lock_guard lock(observerMutex());
  observerStorage() = std::move(observer);
}

}  // namespace plugin_log
