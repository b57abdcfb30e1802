#pragma once
// A job queue: an executor with worker threads of its own, started on demand up to a
// maximum, running jobs first in first out. Stopping it lets running jobs finish, ends
// the workers and fails every job that has not started with `job_queue_stopped`.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Executor.h"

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

  std::string name_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::deque<job> pending_;
  job_queue_type type_;
  unsigned size_;
  unsigned idle_ = 0;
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
