#pragma once
// An object that owns one worker thread. A derived class supplies the thread's body,
// Run, and brings its own input and its own way of waiting for it: Run returns once the
// stop flag it is given becomes true, and a body that blocks on its own waits is woken by
// its class before Stop.
//
// Start launches the worker and returns once the worker runs (after SetThreadName and
// PreStart, on the worker); a worker that fails before that (one of the two throws)
// makes Start return false. Stop sets the stop flag, wakes a body that waits on its own
// (WakeForStop) and waits for the worker; it must not be called from the worker. An
// exception out of the body (or out of the start-up) is written, as "Unhandled exception: {}",
// to the log engine the object was made with, and ends the worker.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace corvane {

class LogEngine;

class IActiveObjectContext {
 public:
  virtual ~IActiveObjectContext() = default;
};

class IActiveObject {
 public:
  virtual ~IActiveObject() = default;
  virtual bool Start(IActiveObjectContext* context) = 0;
  virtual bool Stop() = 0;
};

class ActiveObject : public virtual IActiveObject {
 public:
  // `log` takes the line of a worker that failed; none: the line goes nowhere.
  explicit ActiveObject(std::shared_ptr<LogEngine> log);
  // Stops the worker (a derived class whose body uses its own members stops it in its
  // own destructor).
  ~ActiveObject() override;
  ActiveObject(const ActiveObject&) = delete;
  ActiveObject& operator=(const ActiveObject&) = delete;

  // True when it started a worker; false when one runs already or the new one failed to
  // start. The worker owns `context` (may be null) and deletes it when Run returns.
  bool Start(IActiveObjectContext* context) override;
  // True when a running worker was stopped.
  bool Stop() override;

  // Names the worker after the object's class, as the run-time type information spells it.
  virtual void SetThreadName();
  virtual void PreStart(IActiveObjectContext* context);
  virtual void Run(IActiveObjectContext* context, std::atomic<bool>& stop) = 0;

 protected:
  // Called by Stop once the stop flag is set, for a running worker only: a body that blocks
  // on its own waits is woken here. Must not call Start or Stop.
  virtual void WakeForStop();
  // True from the end of the worker's start-up until its body returns.
  bool IsRunning() const { return running_.load(); }
  // Writes the line of a worker that failed (`what`: its text, null when it had none), at
  // `file`, `line` and `function` of the worker; to the log the object was made with.
  virtual void LogUnhandled(const char* file, int line, const char* function, const char* what);

 private:
  void WorkerThreadProc(IActiveObjectContext* context);

  const std::shared_ptr<LogEngine> log_;

  std::unique_ptr<std::thread> thread_;
  std::mutex mutex_;
  std::atomic<bool> running_{false};
  bool starting_ = false;  // a Start waits for its worker's start-up
  bool startedUp_ = false;  // the worker's outcome of start-up
  bool startFailed_ = false;
  std::condition_variable started_;
  std::atomic<bool> stop_{false};
};

}  // namespace corvane
