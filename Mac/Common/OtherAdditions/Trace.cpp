#include "Mac/Common/OtherAdditions/Trace.h"

#include <cstdarg>
#include <mutex>
#include <string>

#include "Mac/Common/OtherAdditions/QBLogImpl.h"
#include "Platform/ipc/LogFormat.h"

namespace corv {
namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

TraceSink& sinkStorage() {
  static TraceSink sink;
  return sink;
}

}  // namespace

void setTraceSink(TraceSink sink) {
  std::lock_guard lock(sinkMutex());
  sinkStorage() = std::move(sink);
}

void trace(std::string_view tag, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Each argument's control characters escaped: no caller's text starts a line.
  std::string message = ipc::formatForLog(format, args);
  va_end(args);
  TraceSink sink;
  {
    std::lock_guard lock(sinkMutex());
    sink = sinkStorage();
  }
  if (sink) {
    sink(tag, level, message);
  } else {
    QBLogImpl::sharedInstance().logWithPrefix(message, std::string(tag) + ": ");
  }
}

}  // namespace corv
