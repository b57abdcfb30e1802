#pragma once
// Executors decide on which thread and when a job runs. `executor` is a small value
// handle over a shared implementation (`IExecutor`); layered executors (child, weak)
// add a condition under which a job's work is refused.

#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "CrossPlatform/vurov/Source/ExecutorError.h"
#include "CrossPlatform/vurov/Source/Job.h"

namespace vurov {

class IExecutor {
 public:
  virtual void run_job(job j) = 0;
  // Runs the job at once on the calling thread where that keeps the executor's order and
  // exclusion (an idle serial lane), else as run_job. For callers that hold no lock and
  // would only wait for the job anyway.
  virtual void dispatch_job(job j) { run_job(std::move(j)); }
  virtual ~IExecutor() = default;
};

class safe_executor;

// Something that runs jobs on an executor: an executor handle, or a library object that
// runs work on its own executor. `run_impl` (defined with the futures) runs a callable as
// a named job and returns the future of its result.
class continuable {
 public:
  virtual ~continuable() = default;
  virtual void run_job(job j) const = 0;
  virtual void dispatch_job(job j) const { run_job(std::move(j)); }
  virtual std::shared_ptr<IExecutor> get_executor_impl() const = 0;

  template <class F>
  auto run_impl(F f, std::string name) const;
  // As run_impl, through dispatch_job: the callable may run before this returns.
  template <class F>
  auto dispatch_impl(F f, std::string name) const;

 private:
  template <class F>
  auto submit_impl(F f, std::string name, bool dispatch) const;
};

class executor : public continuable {
 public:
  executor() = default;
  executor(std::shared_ptr<IExecutor> impl) : impl_(std::move(impl)) {}  // NOLINT: implicit on purpose

  explicit operator bool() const { return static_cast<bool>(impl_); }
  // Orders handles by their implementation, so copies are equivalent.
  bool operator<(const executor& other) const { return impl_.owner_before(other.impl_); }

  std::shared_ptr<IExecutor> get_executor_impl() const override { return impl_; }
  // Hands the job to the implementation; an empty handle fails it at once with
  // `invalid_executor` on the calling thread.
  void run_job(job j) const override;
  void dispatch_job(job j) const override;

  // A safe handle that refuses jobs once `owner` is gone.
  safe_executor weakref(std::weak_ptr<void> owner) const;

  // True for a handle over the process-wide immediate executor, whose jobs run at once
  // on the calling thread without any condition.
  bool runs_at_once() const;

  // Process-wide debugging switches; off at start and never changed by the library.
  static inline std::atomic<bool> g_deadlock_detection{false};
  static inline std::atomic<bool> g_abort_on_logic_error{false};
  static inline std::atomic<bool> g_future_logging{false};

 protected:
  std::shared_ptr<IExecutor> impl_;
};

// The kind of handle that subscriptions and long-lived callbacks take.
class safe_executor : public executor {
 public:
  safe_executor() = default;
  explicit safe_executor(std::shared_ptr<IExecutor> impl) : executor(std::move(impl)) {}
};

// The process-wide executor that runs each job at once on the calling thread.
executor immediate();

// Runs `work` on the calling thread as the immediate executor runs a job named `name`,
// with the same traces, without building the job; what `work` throws passes on.
template <class Work>
void run_at_once(const std::string& name, Work& work);
void run_at_once_traced(const std::string& name, void (*call)(void*), void* work);

template <class Work>
void run_at_once(const std::string& name, Work& work) {
  run_at_once_traced(name, [](void* w) { (*static_cast<Work*>(w))(); }, &work);
}

// Set on threads that must never wait for a future.
inline thread_local bool tl_must_not_block = false;
// The executors whose only thread is the current thread.
inline thread_local std::set<executor> tl_single_threaded_executor;

// The virtual base through which every library object exposes its internal job queue.
class IJobQueueAccess {
 public:
  virtual executor internal_job_queue() { return internal_job_queue_; }
  virtual ~IJobQueueAccess() = default;

  void share_internal_job_queue(executor queue) { internal_job_queue_ = std::move(queue); }

 private:
  executor internal_job_queue_;
};

}  // namespace vurov
