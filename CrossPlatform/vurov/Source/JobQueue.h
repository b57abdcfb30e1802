#pragma once
// A job queue: an executor with worker threads of its own, started on demand up to a
// maximum, running jobs first in first out. Stopping it lets running jobs finish, ends
// the workers and fails every job that has not started with `job_queue_stopped`.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/JobList.h"

namespace vurov {

enum class job_queue_type : int { blocking = 0, nonblocking = 1 };

class job_queue_impl : public IExecutor, public std::enable_shared_from_this<job_queue_impl> {
 public:
  job_queue_impl(std::string name, job_queue_type type, unsigned size);
  ~job_queue_impl() override;

  void run_job(job j) override;
  void stop();

  const std::string& name() const { return name_; }

 private:
  void worker_loop();
  // Claims one pending job for the calling worker, which must count as searching; the
  // claimer then takes the oldest pending job. `lock` (over the mutex) may be held or not.
  bool claim_job(std::unique_lock<std::mutex>& lock);
  // Looks for a job to claim, with `lock` not held, for a few microseconds; false when
  // none came or the queue stopped.
  bool spin_for_job(std::unique_lock<std::mutex>& lock);

  std::string name_;
  std::vector<std::thread> threads_;
  // Guards the worker list, the stopped flag, adding to the pending list and the counts
  // of idle and waking workers; taking from the pending list has a lock of its own.
  std::mutex mutex_;
  std::condition_variable wake_;
  // Written under the mutex; read without it by searching workers.
  std::atomic<bool> stopped_{false};
  job_list pending_;
  job_queue_type type_;
  unsigned size_;
  unsigned idle_ = 0;
  // Idle workers already woken and not yet back from their wait.
  unsigned waking_ = 0;
  // Two counts in one word, so that a claim changes both at once: the pending jobs no
  // worker has claimed yet (low half) and the searching workers (high half), those
  // neither running a job nor waiting. A searching worker claims a job, or looks on for a
  // few microseconds and then waits; a job added while enough workers search needs
  // neither a wake-up nor a new thread. Added jobs raise it under the mutex; claims lower
  // it, without the mutex.
  std::atomic<std::uint64_t> counts_{0};
};

class job_queue : public executor {
 public:
  job_queue(std::string name, job_queue_type type, unsigned size);
  ~job_queue() override;
  job_queue(const job_queue&) = delete;
  job_queue& operator=(const job_queue&) = delete;

  // Returns after every worker other than the calling thread has ended and every pending
  // job has been failed.
  void stop();
  void swap(job_queue& other);

 private:
  job_queue_impl& impl() const { return static_cast<job_queue_impl&>(*impl_); }
};

// The process-wide thread pool "vurov threadpool": blocking, up to 100 workers.
job_queue& thread_pool();

}  // namespace vurov
