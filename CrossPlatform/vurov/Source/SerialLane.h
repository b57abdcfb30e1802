#pragma once
// A serial lane: an executor that runs its jobs one at a time, first in first out, on the
// threads of another executor (a pool). Lanes over one pool run beside each other, so one
// device's work never waits behind another's while each device's own jobs keep their
// order. A lane with jobs has one turn queued or running on the pool; a turn runs a few
// jobs and queues the next turn when more are left, so a busy lane leaves room for others.
//
// While a turn runs, the lane counts as the only thread of its own executor (deadlock
// detection sees a wait on the lane from the lane). A pool that refuses the turn (stopped)
// fails every job waiting in the lane with the pool's error. Once its `stopped` flag is
// set, a lane refuses new jobs at once and fails those waiting, from the job after the
// one running.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"

namespace vurov {

class serial_lane_impl : public IExecutor, public std::enable_shared_from_this<serial_lane_impl> {
 public:
  serial_lane_impl(executor pool, std::string name, std::shared_ptr<const std::atomic<bool>> stopped = nullptr);
  ~serial_lane_impl() override;

  void run_job(job j) override;
  // An idle lane runs the job on the calling thread, which holds the lane meanwhile.
  void dispatch_job(job j) override;

  const std::string& name() const { return name_; }

 private:
  // The most jobs one turn runs before it queues the next turn.
  static constexpr int kJobsPerTurn = 32;

  void queue_turn();
  void run_turn();
  // Runs one job as the lane's only thread, with its markers.
  void run_one(job& current);
  void fail_waiting(const std::exception_ptr& error);

  const executor pool_;
  const std::string name_;
  const std::shared_ptr<const std::atomic<bool>> stopped_;
  std::mutex mutex_;
  std::deque<job> waiting_;
  // A turn is queued on the pool or running.
  bool turn_queued_ = false;
};

// An executor handle over a new serial lane on `pool`.
executor make_serial_lane(executor pool, std::string name,
                          std::shared_ptr<const std::atomic<bool>> stopped = nullptr);

// A nonblocking job queue of a few workers and the lanes handed out over it. Stopping it
// (or destroying it) lets the running jobs finish and fails every lane's jobs that have
// not started, as stopping a job queue does.
class lane_pool {
 public:
  // `workers` 0: one per core, from 2 to 8.
  explicit lane_pool(std::string name, unsigned workers = 0);
  ~lane_pool() { stop(); }
  lane_pool(const lane_pool&) = delete;
  lane_pool& operator=(const lane_pool&) = delete;

  executor new_lane(std::string name) const;
  void stop();

 private:
  job_queue workers_;
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vurov
