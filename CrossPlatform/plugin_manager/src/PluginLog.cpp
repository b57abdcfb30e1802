#include "CrossPlatform/plugin_manager/src/PluginLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "CrossPlatform/xlog/src/xlog.h"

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

std::string format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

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
