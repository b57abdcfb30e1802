#include "CrossPlatform/travex/lib/core_cpp/ActiveObject.h"

#include <exception>
#include <typeinfo>

#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"
#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"

namespace corvane {

ActiveObject::ActiveObject(std::shared_ptr<LogEngine> log) : log_(std::move(log)) {}

ActiveObject::~ActiveObject() {
  Stop();
  // A worker whose body returned by itself has ended or is about to.
  if (thread_ && thread_->joinable()) {
    if (thread_->get_id() == std::this_thread::get_id())
      thread_->detach();
    else
      thread_->join();
  }
}

bool ActiveObject::Start(IActiveObjectContext* context) {
  std::unique_lock lock(mutex_);
  // A Start on another thread whose worker is in its start-up: wait for its outcome.
  started_.wait(lock, [this] { return !starting_; });
  if (running_.load()) return false;
  if (thread_ && thread_->joinable()) {
    if (thread_->get_id() == std::this_thread::get_id())
      thread_->detach();
    else
      thread_->join();  // the earlier worker has returned from its body
  }
  stop_.store(false);
  startedUp_ = false;
  startFailed_ = false;
  thread_ = std::make_unique<std::thread>(&ActiveObject::WorkerThreadProc, this, context);
  starting_ = true;
  // Not the running flag: a body that returns at once may already have cleared it.
  started_.wait(lock, [this] { return startedUp_ || startFailed_; });
  starting_ = false;
  started_.notify_all();
  return !startFailed_;
}

bool ActiveObject::Stop() {
  std::lock_guard lock(mutex_);
  // Read before the worker is woken: a body that returns as soon as it is woken would
  // otherwise have cleared the flag before this Stop looked, and the stop it caused would
  // read as "nothing was running".
  const bool wasRunning = running_.load();
  if (wasRunning) {
    stop_.store(true);
    WakeForStop();
    if (thread_) {
      if (thread_->joinable()) thread_->join();
      thread_.reset();
    }
  }
  return wasRunning;
}

void ActiveObject::SetThreadName() { ThreadHelper::SetName(typeid(*this).name()); }

void ActiveObject::PreStart(IActiveObjectContext*) {}

void ActiveObject::WakeForStop() {}

void ActiveObject::LogUnhandled(const char* file, int line, const char* function, const char* what) {
  if (!log_) return;
  if (what)
    log_->Log(1, file, line, function, "Unhandled exception: {}", what);
  else
    log_->Log(1, file, line, function, "Unhandled exception");
}

void ActiveObject::WorkerThreadProc(IActiveObjectContext* context) {
  std::unique_ptr<IActiveObjectContext> owned(context);
  bool started = false;
  try {
    SetThreadName();
    PreStart(context);
    {
      std::lock_guard lock(mutex_);
      running_.store(true);
      startedUp_ = true;
    }
    started = true;
    started_.notify_all();
    Run(context, stop_);
  } catch (const std::exception& error) {
    LogUnhandled(__FILE__, __LINE__, __PRETTY_FUNCTION__, error.what());
  } catch (...) {
    LogUnhandled(__FILE__, __LINE__, __PRETTY_FUNCTION__, nullptr);
  }
  owned.reset();
  if (!started) {
    std::lock_guard lock(mutex_);
    startFailed_ = true;
    started_.notify_all();
    return;
  }
  running_.store(false);
}

}  // namespace corvane
