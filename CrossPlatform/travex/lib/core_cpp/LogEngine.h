#pragma once
// The core library's log: each message is filtered on the caller's thread by the level
// the configuration allows its function, queued, and written to the loggers on the
// engine's worker thread, which the first message that passes starts. The configurator
// and the loggers come from the container (IoC) once per engine.
//
// Instance() is the process's engine until ResetInstance, which runs at exit and after
// which Instance() gives none. Messages logged while the engine goes are dropped.
//
//   if (auto log = LogEngine::Instance())
//     log->Log(1, __FILE__, __LINE__, __PRETTY_FUNCTION__, "Lost {}", name);

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ActiveObject.h"
#include "CrossPlatform/travex/lib/core_cpp/ILogger.h"
#include "CrossPlatform/travex/lib/core_cpp/LogConfigurator.h"
#include "CrossPlatform/travex/lib/core_cpp/LogItem.h"

namespace corvane {

class LogEngine : public ActiveObject {
 public:
  static std::shared_ptr<LogEngine> Instance();
  static void ResetInstance();

  LogEngine();
  ~LogEngine() override;

  template <typename... Args>
  void Log(LogLevel level, const char* file, int line, const char* function, const char* format,
           const Args&... args) {
    if (!Admits(level, function)) return;
    LogItem item(level, file, line, function, format);
    (item.AppendArg(args), ...);
    Enqueue(std::move(item));
  }

  // The configurator (none when the container has none), resolved with the loggers of
  // its outputs on first use.
  std::shared_ptr<LogConfigurator> GetLogConfigurator();
  // Writes what is queued on the calling thread.
  void SafeLogItems();

  // Stops the worker as ActiveObject does (what is queued is written first), then lets a
  // later Start run a worker again.
  bool Stop() override;
  void Run(IActiveObjectContext* context, std::atomic<bool>& stop) override;

 protected:
  void WakeForStop() override;
  // Its own worker's failure goes into the engine itself.
  void LogUnhandled(const char* file, int line, const char* function, const char* what) override;

 private:
  static std::mutex g_instance_mutex;
  static std::shared_ptr<LogEngine> g_instance;
  static std::atomic<bool> g_exiting;
  static std::atomic<bool> g_deleting;

  // Steps before the item is built: not going away, a configurator, the level allowed,
  // the worker started.
  bool Admits(LogLevel level, const char* function);
  void Enqueue(LogItem item);
  void Write(const std::deque<LogItem>& batch);

  std::mutex configuratorMutex_;
  bool resolved_ = false;
  std::shared_ptr<LogConfigurator> configurator_;
  std::vector<std::shared_ptr<ILogger>> loggers_;

  std::deque<LogItem> queue_;
  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::atomic<bool> stopping_{false};       // the engine goes
  bool stopRequested_ = false;              // a Stop waits for the worker (under queueMutex_)
};

}  // namespace corvane
