/*
 * Formats the layer's log lines and hands each to the sinks attached at that moment. Sinks and
 * level live in one process-wide state: its mutex guards the sinks, while the level is atomic, so
 * that a line above it is turned away without locking. LogCaught turns the exception being handled
 * into an error line and sends it down the same path.
 */
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/net/Exception.h"
#include "Platform/net/FormatText.h"

namespace corvane::orsolo {
namespace {

// The suite's log, whose levels count from 0 (error).
class SuiteLogSink final : public LayerLog::Sink {
 public:
  void Write(LayerLog::Level level, const char* file, const char* function, unsigned line,
             const std::string& text) override {
    // Levels shift by one for the suite: kError, 1 here, becomes 0, and kDebug, 4, becomes 3.
    if (!::XLOG_NAMESPACE::GetLoggingEnabled()) return;
    ::XLOG_NAMESPACE::xTrace2a(LayerLog::kTag, static_cast<unsigned>(level) - 1, function, "%s:%u %s", file, line,
                             text.c_str());
  }
};

std::shared_ptr<LayerLog::Sink> DefaultSink() {
  static const auto sink = std::make_shared<SuiteLogSink>();
  return sink;
}

struct LogState {
  std::mutex mutex;
  std::shared_ptr<LayerLog::Sink> sink = DefaultSink();
  std::vector<std::shared_ptr<LayerLog::Sink>> added;
  std::atomic<unsigned> level{LayerLog::kDebug};
};

LogState& State() {
  static LogState state;
  return state;
}

// Copies the list under the lock, so that sinks are written to after its release and may
// themselves log or change the sinks.
std::vector<std::shared_ptr<LayerLog::Sink>> CurrentSinks() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  std::vector<std::shared_ptr<LayerLog::Sink>> sinks;
  if (state.sink != DefaultSink() || state.added.empty()) sinks.push_back(state.sink);
  sinks.insert(sinks.end(), state.added.begin(), state.added.end());
  return sinks;
}

}  // namespace

void LayerLog::SetSink(std::shared_ptr<Sink> sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sink = sink ? std::move(sink) : DefaultSink();
}

void LayerLog::AddSink(std::shared_ptr<Sink> sink) {
  if (!sink) return;
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.added.push_back(std::move(sink));
}

// A sink set with SetSink stays; only the added ones go.
void LayerLog::Reset(Level level) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.added.clear();
  state.level = level;
}

void LayerLog::SetLevel(Level level) { State().level = level; }

void LayerLog::Write(Level level, const char* file, const char* function, unsigned line, const char* format,
                     ...) noexcept {
  if (level > State().level) return;
  try {
    va_list args;
    va_start(args, format);
    std::string text = net::FormatText(format, args);
    va_end(args);
    for (const auto& sink : CurrentSinks()) sink->Write(level, file, function, line, text);
  } catch (...) {
    // A log line that cannot be made is dropped; the layer goes on.
  }
}

void LayerLog::LogCaught(const char* file, const char* function, unsigned line) noexcept {
  try {
    // Rethrowing is how the exception's type is found; with none being handled it would end the
    // process.
    throw;
  } catch (net::Exception& e) {
    // The place is noted before Report is called, so that the report can include it.
    if (!net::Exception::FilterException(e)) return;
    e.NoteLocation({file, function, line, __DATE__ " " __TIME__});
    Write(kError, file, function, line, "%s\n", e.Report().c_str());
  } catch (const std::exception& e) {
    Write(kError, file, function, line, "%s\n", e.what());
  } catch (...) {
    Write(kError, file, function, line, "%s\n", "Caught unknown exception!");
  }
}

}  // namespace corvane::orsolo
