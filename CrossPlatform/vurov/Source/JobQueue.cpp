#include "CrossPlatform/vurov/Source/JobQueue.h"

#include <chrono>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

job_queue_impl::job_queue_impl(std::string name, job_queue_type type, unsigned size)
    : name_(std::move(name)), type_(type), size_(size) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p constructor", name_.c_str(),
              static_cast<void*>(this));
}

job_queue_impl::~job_queue_impl() {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p destructor", name_.c_str(),
              static_cast<void*>(this));
  // Threads are taken out by stop(); one left here was never started or stopped.
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.detach();
  }
}

void job_queue_impl::run_job(job j) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p adding job (%s)", name_.c_str(),
              static_cast<void*>(this), j.name().c_str());
  // The job may end the queue's last owner before this call has woken the worker.
  auto keep_alive = shared_from_this();
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopped_) {
    lock.unlock();
    j.fail(std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped)));
    return;
  }
  pending_.push_back(std::move(j));
  if (pending_.size() > idle_ && threads_.size() < size_) {
    VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p creating thread",
                name_.c_str(), static_cast<void*>(this));
    threads_.emplace_back([self = shared_from_this()] { self->worker_loop(); });
  }
  lock.unlock();
  wake_.notify_one();
}

void job_queue_impl::worker_loop() {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p thread enter", name_.c_str(),
              static_cast<void*>(this));
  tl_must_not_block = type_ == job_queue_type::nonblocking;
  if (size_ == 1) tl_single_threaded_executor.insert(executor(shared_from_this()));

  for (;;) {
    job current;
    bool taken = false;
    bool stopped = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!pending_.empty()) {
        current = std::move(pending_.front());
        pending_.pop_front();
        taken = true;
      } else {
        ++idle_;
        wake_.wait(lock, [this] { return stopped_ || !pending_.empty(); });
        --idle_;
      }
      stopped = stopped_;
    }
    if (stopped) break;
    if (!taken || !current) continue;
    try {
      VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p starting job (%s)",
                  name_.c_str(), static_cast<void*>(this), current.name().c_str());
      auto start = std::chrono::steady_clock::now();
      current.execute();
      auto elapsed = std::chrono::steady_clock::now() - start;
      if (type_ == job_queue_type::nonblocking) {
        auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
        int microseconds = static_cast<int>(nanoseconds / 1000);
        if (nanoseconds >= 1000000) {
          VUROV_TRACE("Untagged", runtime_log::kWarning,
                      "nonblocking job queue (%s) %p took %d microseconds to finish job (%s) (job_delay)",
                      name_.c_str(), static_cast<void*>(this), microseconds, current.name().c_str());
        }
        VUROV_TRACE("Untagged", runtime_log::kInfo,
                    "nonblocking job queue (%s) %p took %d microseconds to finish job (%s) (job_delay)",
                    name_.c_str(), static_cast<void*>(this), microseconds, current.name().c_str());
      }
      VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p finished job (%s)",
                  name_.c_str(), static_cast<void*>(this), current.name().c_str());
    } catch (...) {
      VUROV_TRACE("Untagged", runtime_log::kError, "job queue (%s) %p exception in job (%s)",
                  name_.c_str(), static_cast<void*>(this), current.name().c_str());
    }
  }
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p thread exit", name_.c_str(),
              static_cast<void*>(this));
}

void job_queue_impl::stop() {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p stop enter", name_.c_str(),
              static_cast<void*>(this));
  std::vector<std::thread> threads;
  std::deque<job> pending;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) {
      VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p stop exit (already stopped)",
                  name_.c_str(), static_cast<void*>(this));
      return;
    }
    stopped_ = true;
    threads.swap(threads_);
    pending.swap(pending_);
  }
  wake_.notify_all();
  for (auto& thread : threads) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
  for (auto& j : pending) {
    j.fail(std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped)));
  }
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p stop exit", name_.c_str(),
              static_cast<void*>(this));
}

job_queue::job_queue(std::string name, job_queue_type type, unsigned size)
    : executor(std::make_shared<job_queue_impl>(std::move(name), type, size)) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue wrapper %p.%p constructor",
              static_cast<void*>(this), static_cast<void*>(impl_.get()));
}

job_queue::~job_queue() {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue wrapper %p.%p destructor enter",
              static_cast<void*>(this), static_cast<void*>(impl_.get()));
  stop();
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue wrapper %p.%p destructor exit",
              static_cast<void*>(this), static_cast<void*>(impl_.get()));
}

void job_queue::stop() {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue wrapper %p.%p stop enter",
              static_cast<void*>(this), static_cast<void*>(impl_.get()));
  impl().stop();
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue wrapper %p.%p stop exit",
              static_cast<void*>(this), static_cast<void*>(impl_.get()));
}

void job_queue::swap(job_queue& other) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue wrapper %p.%p swap before",
              static_cast<void*>(this), static_cast<void*>(impl_.get()));
  impl_.swap(other.impl_);
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue wrapper %p.%p swap after",
              static_cast<void*>(this), static_cast<void*>(impl_.get()));
}

job_queue& thread_pool() {
  static job_queue pool("vurov threadpool", job_queue_type::blocking, 100);
  return pool;
}

}  // namespace vurov
