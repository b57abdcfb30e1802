#pragma once
// Where the log engine's configuration comes from: the loggers to write to, and per
// function the most detailed level that passes. An entry's pattern is a regular
// expression over qualified function names ("corvane::ActiveObject::Run"), in the syntax
// ECMAScript and RE2 share (alternatives, groups, classes, greedy and lazy repetitions),
// matched by RE2 in time linear in the name whatever the pattern; a function gets the
// highest level of the entries that match its whole name, and 0 (only level 0 passes) when
// none does. An invalid pattern matches nothing, as does one RE2 cannot match in linear
// time (back-references, look-ahead).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ILogger.h"
#include "CrossPlatform/travex/lib/core_cpp/LogLevel.h"

namespace re2 {
class RE2;
}

namespace corvane {

struct LogEntry {
  std::string pattern;
  LogLevel level = 0;

  bool operator==(const LogEntry&) const = default;
};

class LogConfigurator {
 public:
  virtual ~LogConfigurator() = default;
  virtual std::vector<LogOutput> GetOutputs() const = 0;
  virtual std::vector<LogEntry> GetLogEntries() const = 0;

  // For a function signature as the compiler's pretty-function text gives it.
  LogLevel GetMaxLevel(const std::string& functionSignature) const;
  // The entries, read once: an empty result is read again at the next call.
  std::vector<LogEntry> LogEntries() const;

  // The qualified name in a signature: what follows the return type up to the first
  // "(", with "<anonymous namespace>" written "<anonymous_namespace>"; nullopt when the
  // text has no "(".
  static std::optional<std::string> QualifiedName(const std::string& functionSignature);

 private:
  struct CompiledEntry {
    std::unique_ptr<const re2::RE2> pattern;  // null: the pattern is invalid
    LogLevel level;
  };
  using CompiledEntries = std::shared_ptr<const std::vector<CompiledEntry>>;
  // Fills the cache when it is empty; a filled cache never changes.
  CompiledEntries Compiled() const;

  mutable std::mutex mutex_;
  mutable std::vector<LogEntry> entries_;
  mutable CompiledEntries compiled_;
};

}  // namespace corvane
