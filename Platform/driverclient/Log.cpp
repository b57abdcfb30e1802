/*
 * Passes each message to a replaceable sink, or to stderr while that is empty.
 */
#include "Platform/driverclient/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace driverclient {

namespace {
std::mutex sinkMutex;
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void setLogSink(LogSink s) {
  std::lock_guard lock(sinkMutex);
  sink() = std::move(s);
}

void log(std::string_view message) {
  std::lock_guard lock(sinkMutex);
  if (sink()) {
    // The lock is held here, so a sink must not call log() or setLogSink().
    sink()(message);
  } else {
    std::fprintf(stderr, "driverclient: %.*s\n", static_cast<int>(message.size()), message.data());
  }
}

}  // namespace driverclient
