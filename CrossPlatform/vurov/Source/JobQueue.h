#pragma once
// A job queue: an executor with worker threads of its own, started on demand up to a
// maximum, running jobs first in first out. Stopping it lets running jobs finish, ends
// the workers and fails every job that has not started with `job_queue_stopped`.
//
// Workers join in only where they help. A job added while every worker is idle wakes
// one. A job added while workers run jobs is left to them, and one more worker watches:
// at once and then every few tens of microseconds it looks whether the running workers
// took any job since its last look; when none did (they are held in long or waiting
// jobs) it takes the next job itself, and another worker watches. Short jobs in a burst
// thus run on as few workers as keep up with them, instead of every worker fighting for
// each job, and a held worker never holds up the jobs behind it for longer than a look.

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
  // `watch_first`: the worker starts as the watcher (it was made to be one).
  void worker_loop(bool watch_first);
  // The watcher's looks; returns with the worker counted as searching, to take a job or
  // to wait for one, or false when the queue stopped.
  bool watch(std::unique_lock<std::mutex>& lock);
  // Gets a watcher when there is none: an idle worker, else a new thread. `lock` (over
  // the mutex) may be held or not; `claiming`: the caller has claimed a job it has not
  // taken yet.
  void want_watcher(std::unique_lock<std::mutex>& lock, bool claiming);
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
  // The watcher's timed waits.
  std::condition_variable watch_wake_;
  // Written under the mutex; read without it by searching workers.
  std::atomic<bool> stopped_{false};
  job_list pending_;
  job_queue_type type_;
  unsigned size_;
  unsigned idle_ = 0;
  // Idle workers already woken and not yet back from their wait.
  unsigned waking_ = 0;
  // A watcher is wanted, is on its way or watches; set under the mutex, read without it.
  std::atomic<bool> watcher_{false};
  // An idle worker woken to watch has not taken the role yet.
  bool watch_handed_ = false;
  // Jobs taken when the watcher was wanted: its first look compares with this.
  std::size_t watch_from_ = 0;
  // Workers that watch, made or woken to do so and not yet back to work.
  unsigned watching_ = 0;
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
