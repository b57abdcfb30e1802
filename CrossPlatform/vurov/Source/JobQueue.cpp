#include "CrossPlatform/vurov/Source/JobQueue.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

// How long a worker that ran out of jobs keeps looking before it waits: a few
// microseconds, so jobs that follow each other closely cost no wake-up, while a process
// with many queues spends little time looking.
constexpr auto kSpinBeforeWait = std::chrono::microseconds(5);
// How often the watcher looks whether the running workers still take jobs.
constexpr auto kWatchPeriod = std::chrono::microseconds(50);

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Takes the queue's mutex, trying a little while before sleeping on it: it is only ever
// held for a few instructions, far shorter than a sleep and a wake-up.
void lock_briefly_spinning(std::unique_lock<std::mutex>& lock) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (lock.try_lock()) return;
    cpu_relax();
  }
  lock.lock();
}

constexpr std::uint64_t kOneUnclaimed = 1;
constexpr std::uint64_t kOneSearching = std::uint64_t{1} << 32;
std::uint32_t unclaimed_of(std::uint64_t counts) { return static_cast<std::uint32_t>(counts); }
std::uint32_t searching_of(std::uint64_t counts) { return static_cast<std::uint32_t>(counts >> 32); }

}  // namespace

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
  std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
  lock_briefly_spinning(lock);
  if (stopped_) {
    lock.unlock();
    j.fail(std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped)));
    return;
  }
  pending_.push(std::move(j));
  const std::uint64_t counts = counts_.fetch_add(kOneUnclaimed, std::memory_order_acq_rel) + kOneUnclaimed;
  const std::uint32_t searching = searching_of(counts);
  // A searching worker, or an idle one woken before, will take the job. Otherwise, with
  // every worker idle one is woken (or the first made); with workers running jobs, they
  // take it, under a watcher's eye.
  bool wake = false;
  if (searching == 0 && waking_ == 0) {
    const std::size_t running = threads_.size() - idle_ - watching_;
    if (running > 0) {
      want_watcher(lock, false);
    } else if (idle_ > 0) {
      wake = true;
      ++waking_;
    } else if (threads_.size() < size_) {
      VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p creating thread", name_.c_str(),
                  static_cast<void*>(this));
      threads_.emplace_back([self = shared_from_this()] { self->worker_loop(false); });
      counts_.fetch_add(kOneSearching, std::memory_order_acq_rel);
    }
  }
  lock.unlock();
  if (wake) wake_.notify_one();
}

void job_queue_impl::worker_loop(bool watch_first) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p thread enter", name_.c_str(),
              static_cast<void*>(this));
  tl_must_not_block = type_ == job_queue_type::nonblocking;
  if (size_ == 1) tl_single_threaded_executor.insert(executor(shared_from_this()));

  // A new worker counts as searching from its creation, or as watching when made for it.
  bool watching = watch_first;
  for (;;) {
    if (watching) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!watch(lock)) break;
      watching = false;
    }
    job current;
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    bool claimed = claim_job(lock) || spin_for_job(lock);
    if (!claimed) {
      lock_briefly_spinning(lock);
      // A job added after the last look, while this worker still counted as searching,
      // woke nobody: it is this worker's.
      claimed = claim_job(lock);
      if (!claimed && !stopped_) {
        counts_.fetch_sub(kOneSearching, std::memory_order_acq_rel);
        for (;;) {
          ++idle_;
          wake_.wait(lock);
          --idle_;
          // Every return counts against the wake-ups handed out, also a spurious one: at
          // worst a later job wakes one worker more than it needs.
          if (waking_ > 0) --waking_;
          if (stopped_) break;
          if (watch_handed_) {
            watch_handed_ = false;
            ++watching_;
            watching = true;
            break;
          }
          counts_.fetch_add(kOneSearching, std::memory_order_acq_rel);
          claimed = claim_job(lock);
          if (claimed) break;
          counts_.fetch_sub(kOneSearching, std::memory_order_acq_rel);
        }
      }
      lock.unlock();
    }
    if (watching) continue;
    // A claim made just before the queue stopped finds the pending list closed.
    const bool taken = claimed && pending_.pop(current);
    const bool stopped = !taken && stopped_.load(std::memory_order_acquire);
    if (stopped) break;
    if (!current) {
      counts_.fetch_add(kOneSearching, std::memory_order_acq_rel);
      continue;
    }
    try {
      VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p starting job (%s)",
                  name_.c_str(), static_cast<void*>(this), current.name().c_str());
      if (type_ == job_queue_type::nonblocking) {
        auto start = std::chrono::steady_clock::now();
        current.execute();
        auto elapsed = std::chrono::steady_clock::now() - start;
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
      } else {
        current.execute();
      }
      VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p finished job (%s)",
                  name_.c_str(), static_cast<void*>(this), current.name().c_str());
    } catch (...) {
      VUROV_TRACE("Untagged", runtime_log::kError, "job queue (%s) %p exception in job (%s)",
                  name_.c_str(), static_cast<void*>(this), current.name().c_str());
    }
    counts_.fetch_add(kOneSearching, std::memory_order_acq_rel);
  }
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p thread exit", name_.c_str(),
              static_cast<void*>(this));
}

bool job_queue_impl::claim_job(std::unique_lock<std::mutex>& lock) {
  auto counts = counts_.load(std::memory_order_relaxed);
  for (;;) {
    if (unclaimed_of(counts) == 0) return false;
    const auto claimed = counts - kOneUnclaimed - kOneSearching;
    if (counts_.compare_exchange_weak(counts, claimed, std::memory_order_acq_rel, std::memory_order_relaxed)) {
      counts = claimed;
      break;
    }
  }
  // The last searching worker claimed a job while others wait: it may run long, so a
  // watcher makes sure the others do not wait behind it.
  if (searching_of(counts) == 0 && unclaimed_of(counts) > 0) want_watcher(lock, true);
  return true;
}

void job_queue_impl::want_watcher(std::unique_lock<std::mutex>& lock, bool claiming) {
  if (watcher_.load(std::memory_order_acquire)) return;
  const bool held = lock.owns_lock();
  if (!held) lock_briefly_spinning(lock);
  bool wake = false;
  if (!watcher_.load(std::memory_order_relaxed) && !stopped_) {
    // The claimer's own job is taken right after its claim: no progress of the others.
    const std::size_t from = pending_.taken() + (claiming ? 1 : 0);
    if (idle_ > waking_) {
      watcher_.store(true, std::memory_order_release);
      watch_handed_ = true;
      watch_from_ = from;
      ++waking_;
      wake = true;
    } else if (threads_.size() < size_) {
      VUROV_TRACE("Untagged", runtime_log::kVerbose, "job queue (%s) %p creating thread", name_.c_str(),
                  static_cast<void*>(this));
      watcher_.store(true, std::memory_order_release);
      watch_from_ = from;
      ++watching_;
      threads_.emplace_back([self = shared_from_this()] { self->worker_loop(true); });
    }
  }
  if (!held) lock.unlock();
  if (wake) wake_.notify_one();
}

bool job_queue_impl::watch(std::unique_lock<std::mutex>& lock) {
  std::size_t seen = watch_from_;
  for (;;) {
    const bool stopped = stopped_;
    const std::size_t taken = pending_.taken();
    const bool nothing_waits = unclaimed_of(counts_.load(std::memory_order_acquire)) == 0;
    // Stopped; nothing left to watch; or no job taken since the last look: the running
    // workers are held, and this one goes to work.
    if (stopped || nothing_waits || taken == seen) {
      --watching_;
      watcher_.store(false, std::memory_order_release);
      if (stopped) return false;
      counts_.fetch_add(kOneSearching, std::memory_order_acq_rel);
      return true;
    }
    seen = taken;
    watch_wake_.wait_for(lock, kWatchPeriod);
  }
}

bool job_queue_impl::spin_for_job(std::unique_lock<std::mutex>& lock) {
  const auto deadline = std::chrono::steady_clock::now() + kSpinBeforeWait;
  for (unsigned round = 1;; ++round) {
    if (claim_job(lock)) return true;
    if (stopped_.load(std::memory_order_acquire)) return false;
    cpu_relax();
    if (round % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return false;
  }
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
    pending = pending_.close();
    counts_.fetch_and(~std::uint64_t{0xFFFFFFFF}, std::memory_order_acq_rel);
  }
  wake_.notify_all();
  watch_wake_.notify_all();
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
