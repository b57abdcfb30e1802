/*
 * Formats a trace line once and gives it to the suite's log, the listener or both. The listener is
 * shared state behind a mutex, and Trace works on its own reference to it, taken before
 * formatting.
 */
#include "CrossPlatform/travex/src/TravexLog.h"

#include <cstdarg>
#include <memory>
#include <mutex>

#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/net/FormatText.h"

namespace corvane::travex {
namespace {

struct ListenerState {
  std::mutex mutex;
  std::shared_ptr<TraceListener> listener;
};

ListenerState& State() {
  // Built on first use, so tracing also works while other static objects are still being
  // initialised.
  static ListenerState state;
  return state;
}

std::shared_ptr<TraceListener> CurrentListener() {
  ListenerState& state = State();
  std::lock_guard lock(state.mutex);
  // The copy lets the listener run without the lock, so it may trace or replace itself without
  // deadlock. A replaced listener stays alive until calls in progress end, and may get a line
  // after the replacement.
  return state.listener;
}

}  // namespace

void Trace(const char* tag, unsigned level, const char* function, const char* format, ...) {
  auto listener = CurrentListener();
  bool logging = ::XLOG_NAMESPACE::GetLoggingEnabled();
  if (!listener && !logging) return;
  va_list args;
  va_start(args, format);
  std::string line = net::FormatText(format, args);
  va_end(args);
  // The finished line is passed as an argument, so a percent sign in it is not read as a format
  // again.
  if (logging) ::XLOG_NAMESPACE::xTrace2a(tag, level, function, "%s", line.c_str());
  if (listener) (*listener)(tag, level, line);
}

void SetTraceListener(TraceListener listener) {
  ListenerState& state = State();
  std::lock_guard lock(state.mutex);
  // An empty function is stored as null, so Trace needs to test only the pointer.
  state.listener = listener ? std::make_shared<TraceListener>(std::move(listener)) : nullptr;
}

}  // namespace corvane::travex
