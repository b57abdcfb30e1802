#pragma once
// The layer's log: lines to the tag "corvane_orsolo" with their level, source file,
// function and line, and the layer's way of catching errors.
//
// Catching (every handler, job and sweep of the layer): inside `catch (...)`, LogCaught
// logs at error level the layer error's report (after the exception filters let it pass
// and the place of the catch is noted), a standard exception's text, or
// "Caught unknown exception!". Nothing is rethrown.

#include <memory>
#include <string>

namespace corvane::orsolo {

class LayerLog {
 public:
  enum Level : unsigned { kError = 1, kWarning = 2, kInfo = 3, kDebug = 4 };
  static constexpr const char* kTag = "corvane_orsolo";

  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void Write(Level level, const char* file, const char* function, unsigned line, const std::string& text) = 0;
  };

  // Where lines go; the suite's log by default. Null puts the default back.
  static void SetSink(std::shared_ptr<Sink> sink);
  // One more place every line goes to, besides the sink (the application's loggers). The
  // application's loggers write into its log themselves: while any is attached, the
  // default sink writes nothing, so that a line reaches the suite's log once. A sink set
  // with SetSink still sees every line.
  static void AddSink(std::shared_ptr<Sink> sink);
  // Detaches every application logger and sets the level.
  static void Reset(Level level);
  // Lines above `level` are not even formatted.
  static void SetLevel(Level level);

  [[gnu::format(printf, 5, 6)]] static void Write(Level level, const char* file, const char* function, unsigned line,
                                                 const char* format, ...) noexcept;
  // Call from inside a catch block only.
  static void LogCaught(const char* file, const char* function, unsigned line) noexcept;
};

}  // namespace corvane::orsolo

#define ORSOLO_LOG(level, ...) \
  ::corvane::orsolo::LayerLog::Write(::corvane::orsolo::LayerLog::level, __FILE__, __func__, __LINE__, __VA_ARGS__)
#define ORSOLO_LOG_CAUGHT() ::corvane::orsolo::LayerLog::LogCaught(__FILE__, __func__, __LINE__)
