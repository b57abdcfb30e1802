/*
 * Runs the jobs of one lane in order by borrowing a pool thread for one turn at a time. run_job
 * appends to waiting_ and queues a turn if there is none; run_turn takes jobs from the front and
 * either ends the lane's activity or queues a further turn. turn_queued_ marks the lane as taken,
 * whether by a turn or by a job that dispatch_job runs inline, and changes only under mutex_. Jobs
 * are run and failed outside that lock, since they may add work to the same lane.
 */
#include "CrossPlatform/vurov/Source/SerialLane.h"

#include <algorithm>
#include <thread>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

serial_lane_impl::serial_lane_impl(executor pool, std::string name, std::shared_ptr<const std::atomic<bool>> stopped)
    : pool_(std::move(pool)), name_(std::move(name)), stopped_(std::move(stopped)) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "serial lane (%s) %p constructor", name_.c_str(),
              static_cast<void*>(this));
}

serial_lane_impl::~serial_lane_impl() {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "serial lane (%s) %p destructor", name_.c_str(),
              static_cast<void*>(this));
}

void serial_lane_impl::run_job(job j) {
  VUROV_TRACE("Untagged", runtime_log::kVerbose, "serial lane (%s) %p adding job (%s)", name_.c_str(),
              static_cast<void*>(this), j.name().c_str());
  if (stopped_ && stopped_->load(std::memory_order_acquire)) {
    j.fail(std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped)));
    return;
  }
  bool queue = false;
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(j));
    // Only the caller that finds the flag clear queues a turn. Later callers just append, which
    // keeps two pool threads from running the lane at once.
    queue = !turn_queued_;
    turn_queued_ = true;
  }
  if (queue) queue_turn();
}

void serial_lane_impl::dispatch_job(job j) {
  if (stopped_ && stopped_->load(std::memory_order_acquire)) {
    j.fail(std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped)));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (turn_queued_) {
      // Busy: the turn running or queued takes it in order.
      waiting_.push_back(std::move(j));
      return;
    }
    // Claims the lane for the calling thread, so jobs that arrive during the inline run are only
    // appended.
    turn_queued_ = true;
  }
  const executor self(shared_from_this());
  const bool registered = tl_single_threaded_executor.insert(self).second;
  run_one(j);
  if (registered) tl_single_threaded_executor.erase(self);
  bool more = false;
  {
    // Nobody queued a turn for jobs appended during the inline run, so the flag stays set if there
    // are some and a turn is queued for them below.
    std::lock_guard lock(mutex_);
    more = !waiting_.empty();
    turn_queued_ = more;
  }
  if (more) queue_turn();
}

// Exceptions end here; one that escaped would skip the code that clears turn_queued_ or queues the
// next turn, and the lane would stall.
void serial_lane_impl::run_one(job& current) {
  try {
    VUROV_TRACE("Untagged", runtime_log::kVerbose, "serial lane (%s) %p starting job (%s)", name_.c_str(),
                static_cast<void*>(this), current.name().c_str());
    current.execute();
  } catch (...) {
    VUROV_TRACE("Untagged", runtime_log::kError, "serial lane (%s) %p exception in job (%s)", name_.c_str(),
                static_cast<void*>(this), current.name().c_str());
  }
}

void serial_lane_impl::queue_turn() {
  auto inv = job::invoker::create();
  pool_.run_job(job(
      [self = shared_from_this(), inv] {
        // Tells a refusal by the pool, where the body never begins, from an exception out of
        // run_turn itself.
        bool started = false;
        try {
          inv->run([&] {
            started = true;
            self->run_turn();
          });
        } catch (...) {
          // The pool refused the turn: nothing of the lane can run there any more.
          if (!started) self->fail_waiting(std::current_exception());
        }
      },
      inv, name_));
}

void serial_lane_impl::run_turn() {
  const executor self(shared_from_this());
  const bool registered = tl_single_threaded_executor.insert(self).second;
  bool next_turn = false;
  for (int ran = 0;; ++ran) {
    if (stopped_ && stopped_->load(std::memory_order_acquire)) {
      if (registered) tl_single_threaded_executor.erase(self);
      fail_waiting(std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped)));
      return;
    }
    job current;
    {
      std::lock_guard lock(mutex_);
      // Emptiness is tested and the flag cleared under one lock, so a job added right afterwards
      // queues its own turn.
      if (waiting_.empty()) {
        turn_queued_ = false;
        break;
      }
      // With 40 jobs waiting, this turn runs 32 and the next one 8. Exactly 32 jobs need no second
      // turn, as the empty check comes first. turn_queued_ stays true across the handover.
      if (ran == kJobsPerTurn) {
        // The rest waits for the next turn, queued behind the other lanes' turns.
        next_turn = true;
        break;
      }
      current = std::move(waiting_.front());
      waiting_.pop_front();
    }
    run_one(current);
  }
  if (registered) tl_single_threaded_executor.erase(self);
  if (next_turn) queue_turn();
}

void serial_lane_impl::fail_waiting(const std::exception_ptr& error) {
  std::deque<job> failed;
  {
    std::lock_guard lock(mutex_);
    failed.swap(waiting_);
    turn_queued_ = false;
  }
  VUROV_TRACE("Untagged", runtime_log::kInfo, "serial lane (%s) %p failing %d jobs, its pool refused it",
              name_.c_str(), static_cast<void*>(this), static_cast<int>(failed.size()));
  for (auto& j : failed) j.fail(error);
}

executor make_serial_lane(executor pool, std::string name, std::shared_ptr<const std::atomic<bool>> stopped) {
  return executor(std::make_shared<serial_lane_impl>(std::move(pool), std::move(name), std::move(stopped)));
}

namespace {

// A count that was asked for is used as it is. Otherwise 4 cores give 4 workers, 16 give 8, and an
// unknown count, reported as 0, gives 2.
unsigned worker_count(unsigned asked) {
  if (asked != 0) return asked;
  return std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
}

}  // namespace

lane_pool::lane_pool(std::string name, unsigned workers)
    : workers_(std::move(name), job_queue_type::nonblocking, worker_count(workers)) {}

executor lane_pool::new_lane(std::string name) const { return make_serial_lane(workers_, std::move(name), stopped_); }

void lane_pool::stop() {
  // The flag is set first, so a turn in progress stops taking jobs from its lane while the queue
  // is being stopped.
  stopped_->store(true, std::memory_order_release);
  workers_.stop();
}

}  // namespace vurov
