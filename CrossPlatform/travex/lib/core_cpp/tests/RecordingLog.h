#pragma once
// Test doubles of the log engine's outputs: a system log that keeps its lines, and a
// configurator with entries given in code. A context of its own (PrivateLog) serves an
// engine made by the test; RecordingLog::Process() registers them in a context of the
// test process's and has the process's engine (LogEngine::Instance()) take them from
// there; it must come before that engine first logs.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ConsoleLogger.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/LogConfigurator.h"
#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"

namespace corvane::testing {

class RecordingSystemLog : public SystemLog {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  void Write(LogLevel level, const std::string& line) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, line});
  }
  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

class FixedLogConfigurator : public LogConfigurator {
 public:
  explicit FixedLogConfigurator(std::vector<LogEntry> entries) : entries_(std::move(entries)) {}
  std::vector<LogOutput> GetOutputs() const override { return {kLogOutputConsole}; }
  std::vector<LogEntry> GetLogEntries() const override { return entries_; }

 private:
  std::vector<LogEntry> entries_;
};

// Registers the console logger over `systemLog` and `configurator` in the current context.
inline void RegisterRecordingLog(std::shared_ptr<RecordingSystemLog> systemLog,
                                 std::function<std::shared_ptr<LogConfigurator>()> configurator) {
  IoC::Register<std::shared_ptr<LogConfigurator>>(std::move(configurator), IoC::SingleInstance);
  IoC::Register<std::shared_ptr<ILogger>, LogOutput>(
      [systemLog](LogOutput output) -> std::shared_ptr<ILogger> {
        if (output != kLogOutputConsole) return nullptr;
        return std::make_shared<ConsoleLogger>(systemLog);
      },
      IoC::SingleInstance);
}

// The process's engine writes every level to this system log.
class RecordingLog {
 public:
  static RecordingSystemLog& Process() {
    static std::shared_ptr<RecordingSystemLog> log = [] {
      auto systemLog = std::make_shared<RecordingSystemLog>();
      // Kept to the end of the process, as the engine is.
      static IoC::Context* context = new IoC::Context;
      IoC::ContextScope scope(*context);
      RegisterRecordingLog(systemLog, [] {
        return std::make_shared<FixedLogConfigurator>(std::vector<LogEntry>{{".*", 4}});
      });
      if (auto engine = LogEngine::Instance()) engine->GetLogConfigurator();
      return systemLog;
    }();
    return *log;
  }
};

}  // namespace corvane::testing
