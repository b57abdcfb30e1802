/*
 * Carries messages from the logging threads to the loggers: Admits filters and starts the worker,
 * Enqueue appends and wakes it, Run takes the whole queue at once and Write hands it to each
 * logger. queueMutex_ guards the queue and the stop flag, configuratorMutex_ the configurator and
 * its loggers; Output is called with neither held.
 */
#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"

#include <cstdlib>

#include "CrossPlatform/travex/lib/core_cpp/IoC.h"

namespace corvane {

std::mutex LogEngine::g_instance_mutex;
std::shared_ptr<LogEngine> LogEngine::g_instance;
std::atomic<bool> LogEngine::g_exiting{false};
std::atomic<bool> LogEngine::g_deleting{false};

std::shared_ptr<LogEngine> LogEngine::Instance() {
  std::lock_guard lock(g_instance_mutex);
  if (!g_instance && !g_exiting.load()) {
    g_instance = std::make_shared<LogEngine>();
    // Registered once: ResetInstance sets g_exiting before it empties g_instance, so no second
    // engine is made here.
    std::atexit(&LogEngine::ResetInstance);
  }
  return g_instance;
}

void LogEngine::ResetInstance() {
  g_exiting.store(true);
  // Declared outside the locked block, so that the engine is not destroyed under g_instance_mutex.
  std::shared_ptr<LogEngine> instance;
  {
    std::lock_guard lock(g_instance_mutex);
    instance.swap(g_instance);
  }
  if (instance) g_deleting.store(true);
  // Destroyed here, or by the last caller that still holds it.
}

LogEngine::LogEngine() : ActiveObject(nullptr) {}

LogEngine::~LogEngine() {
  // Set first so that Admits turns new messages away. Stop has to run here, as the base's
  // destructor could no longer reach this class's overrides.
  stopping_.store(true);
  Stop();
  queue_.clear();
  loggers_.clear();
  configurator_.reset();
}

std::shared_ptr<LogConfigurator> LogEngine::GetLogConfigurator() {
  std::lock_guard lock(configuratorMutex_);
  if (resolved_) return configurator_;
  // Set before resolving, so a failed attempt is not repeated.
  resolved_ = true;
  try {
    configurator_ = IoC::Resolve<std::shared_ptr<LogConfigurator>>();
    if (configurator_)
      for (LogOutput output : configurator_->GetOutputs())
        if (auto logger = IoC::Resolve<std::shared_ptr<ILogger>>(output)) loggers_.push_back(std::move(logger));
  } catch (const IoC::registration_exception&) {
    // A container without them: the engine drops every item.
  }
  return configurator_;
}

bool LogEngine::Admits(LogLevel level, const char* function) {
  if (g_deleting.load() || stopping_.load()) return false;
  auto configurator = GetLogConfigurator();
  if (!configurator) return false;
  // With a maximum of 2, level 2 passes and level 3 is dropped; level 0 passes under any
  // configurator.
  if (configurator->GetMaxLevel(function ? function : "") < level) return false;
  if (!IsRunning()) Start(nullptr);
  return true;
}

void LogEngine::Enqueue(LogItem item) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(item));
  }
  queueChanged_.notify_one();
}

void LogEngine::Write(const std::deque<LogItem>& batch) {
  std::vector<std::shared_ptr<ILogger>> loggers;
  {
    std::lock_guard lock(configuratorMutex_);
    loggers = loggers_;
  }
  for (const auto& item : batch)
    for (const auto& logger : loggers) logger->Output(item);
}

void LogEngine::Run(IActiveObjectContext*, std::atomic<bool>& stop) {
  while (!stop.load()) {
    std::deque<LogItem> batch;
    {
      std::unique_lock lock(queueMutex_);
      queueChanged_.wait(lock, [this] { return !queue_.empty() || stopRequested_; });
      // A stop that finds items still queued goes on to write them; the break needs an empty
      // queue.
      if (queue_.empty() && stopRequested_) break;
      batch.swap(queue_);
    }
    Write(batch);
  }
}

void LogEngine::LogUnhandled(const char* file, int line, const char* function, const char* what) {
  if (what)
    Log(1, file, line, function, "Unhandled exception: {}", what);
  else
    Log(1, file, line, function, "Unhandled exception");
}

void LogEngine::WakeForStop() {
  {
    std::lock_guard lock(queueMutex_);
    // Set under the lock, or the worker could test the flag, miss the notification and sleep on.
    stopRequested_ = true;
  }
  queueChanged_.notify_all();
}

bool LogEngine::Stop() {
  const bool stopped = ActiveObject::Stop();
  std::lock_guard lock(queueMutex_);
  // Cleared only after the base's Stop has returned; left set, it would end the next worker at its
  // first empty queue.
  stopRequested_ = false;
  return stopped;
}

void LogEngine::SafeLogItems() {
  std::deque<LogItem> batch;
  {
    std::lock_guard lock(queueMutex_);
    // The swap gives an item either to this thread or to the worker, not to both.
    batch.swap(queue_);
  }
  Write(batch);
}

}  // namespace corvane
