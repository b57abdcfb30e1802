#include "Platform/input/Log.h"

#include <cstdio>
#include <mutex>

namespace input {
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

void log(LogLevel level, std::string_view tag, std::string_view message) {
  LogSink copy;
  {
    std::lock_guard lock(gMutex);
    copy = sink();
  }
  if (copy) {
    copy(level, tag, message);
  } else if (level <= LogLevel::Warning) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(message.size()), message.data());
  }
}

}  // namespace input
