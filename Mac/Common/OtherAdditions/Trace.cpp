#include "Mac/Common/OtherAdditions/Trace.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

#include "Mac/Common/OtherAdditions/QBLogImpl.h"
#include "Platform/ipc/LogFormat.h"
#include "Platform/log/LineCause.h"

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

std::atomic<TraceWanted> gWanted{nullptr};

}  // namespace

void setTraceSink(TraceSink sink, TraceWanted wanted) {
  std::lock_guard lock(sinkMutex());
  sinkStorage() = std::move(sink);
  gWanted = wanted;
}

bool traceWanted(int level) {
  const TraceWanted wanted = gWanted;
  return !wanted || wanted(level);
}

namespace {

// Writes a line admitted (ended with what the limit adds) to the sink, or the log file.
void writeTraceLine(std::string_view tag, int level, const std::string& message) {
  const platform_log::UncausedScope admitted;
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

}  // namespace

void trace(std::string_view tag, int level, const char* format, ...) {
  if (!traceWanted(level)) return;
  va_list args;
  va_start(args, format);
  // Each argument's control characters escaped: no caller's text starts a line. Errors and
  // warnings are written by default: those a device causes pass its limit.
  const auto line = platform_log::admitCausedLine(
      tag, format, level <= 1, [&] { return ipc::formatForLog(format, args); },
      [tag = std::string(tag), level](const std::string& held) { writeTraceLine(tag, level, held); });
  va_end(args);
  if (line) writeTraceLine(tag, level, *line);
}

}  // namespace corv
