#pragma once
// Small fixtures for the runtime's tests: a trace recorder, an executor that runs jobs
// only when told, and a job that follows the job contract and records its outcome.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov::testing {

inline job plain_job(std::function<void()> work, std::string name = "plain") {
  return job(std::move(work), nullptr, std::move(name));
}

// Blocks the jobs that wait on it until opened.
class Gate {
 public:
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Runs a job on the executor and waits for it: everything added before has been taken.
inline void drain(executor& queue) {
  std::promise<void> done;
  queue.run_job(plain_job([&] { done.set_value(); }, "drain"));
  done.get_future().wait();
}

// Records every trace line while it lives.
class TraceRecorder {
 public:
  TraceRecorder();
  ~TraceRecorder();
  std::vector<runtime_log::Record> records() const;
  // Number of lines of the level that contain `text`.
  int count(unsigned level, const std::string& text) const;
  int count(const std::string& text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<runtime_log::Record> records_;
  runtime_log::Sink previous_;
};

// An executor that keeps jobs until the test runs them.
class ManualExecutorImpl : public IExecutor {
 public:
  void run_job(job j) override;
  size_t pending() const;
  // Runs the oldest job; false when none was pending.
  bool run_one();
  void run_all();

 private:
  mutable std::mutex mutex_;
  std::deque<job> jobs_;
};

struct ManualExecutor {
  std::shared_ptr<ManualExecutorImpl> impl = std::make_shared<ManualExecutorImpl>();
  safe_executor handle() const { return safe_executor(impl); }
};

// What happened to a job that follows the job contract.
struct JobOutcome {
  mutable std::mutex mutex;
  int work_calls = 0;  // times the job's work was entered
  bool ran = false;    // the real work ran
  std::optional<executor_errc> refused;
  std::thread::id thread;

  bool was_run() const { std::lock_guard<std::mutex> l(mutex); return ran; }
  std::optional<executor_errc> refusal() const { std::lock_guard<std::mutex> l(mutex); return refused; }
  int calls() const { std::lock_guard<std::mutex> l(mutex); return work_calls; }
  std::thread::id on_thread() const { std::lock_guard<std::mutex> l(mutex); return thread; }
};

// Sets one of the process-wide debugging switches for the scope.
class SwitchOn {
 public:
  explicit SwitchOn(std::atomic<bool>& flag) : flag_(flag), previous_(flag.exchange(true)) {}
  ~SwitchOn() { flag_.store(previous_); }
  SwitchOn(const SwitchOn&) = delete;
  SwitchOn& operator=(const SwitchOn&) = delete;

 private:
  std::atomic<bool>& flag_;
  bool previous_;
};

// A job whose work runs the real work through its invoker and records the outcome.
job contract_job(std::shared_ptr<JobOutcome> outcome, std::string name = "test job");

}  // namespace vurov::testing
