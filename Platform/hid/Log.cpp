#include "Platform/hid/Log.h"

#include <cstdio>
#include <mutex>

namespace hid {
namespace {
std::mutex gMutex;
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void setLogSink(LogSink s) {
  std::lock_guard lock(gMutex);
  sink() = std::move(s);
}

void log(LogLevel level, std::string_view message) {
  LogSink copy;
  {
    std::lock_guard lock(gMutex);
    copy = sink();
  }
  if (copy) {
    copy(level, message);
  } else if (level <= LogLevel::Warning) {
    std::fprintf(stderr, "hid: %.*s\n", static_cast<int>(message.size()), message.data());
  }
}

}  // namespace hid
