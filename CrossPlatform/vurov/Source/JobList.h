#pragma once
// The pending jobs of a job queue: a first-in first-out list in which adding and taking
// lock apart, so the thread that adds a job never waits for the workers that take them.
// Jobs sit in fixed blocks chained one after the other; the adder fills the last block,
// takers empty the first, and an emptied block is kept for reuse, so a steady stream of
// jobs allocates nothing. Adders are serialised by their caller.

#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>

#include "CrossPlatform/vurov/Source/Job.h"

namespace vurov {

class job_list {
 public:
  job_list();
  ~job_list();
  job_list(const job_list&) = delete;
  job_list& operator=(const job_list&) = delete;

  // Appends a job; callers of `push` hold a lock of their own around it.
  void push(job j);
  // Takes the oldest job into `out`; false when the list is empty or closed.
  bool pop(job& out);
  // Closes the list for good and takes every job, oldest first; later pops find nothing.
  std::deque<job> close();
  // The number of jobs, exact for the adder that holds its lock, approximate for others.
  std::size_t size() const { return added_.load(std::memory_order_acquire) - taken_.load(std::memory_order_acquire); }
  // Jobs taken so far; it grows while takers make progress.
  std::size_t taken() const { return taken_.load(std::memory_order_acquire); }

 private:
  static constexpr std::size_t kBlockSize = 32;
  struct block {
    std::array<job, kBlockSize> slots;
    std::atomic<block*> next{nullptr};
  };

  // Moves the oldest job out; the caller holds `take_mutex_` and knows one is there.
  job take_oldest();
  block* fresh_block();

  // The adder's end, guarded by the adders' lock.
  block* tail_;
  std::size_t tail_slot_ = 0;
  // Jobs added so far; raised after each job is in its slot, so a taker that sees the
  // count sees the job.
  std::atomic<std::size_t> added_{0};

  std::mutex take_mutex_;
  // The takers' end, guarded by `take_mutex_`.
  block* head_;
  std::size_t head_slot_ = 0;
  bool closed_ = false;
  std::atomic<std::size_t> taken_{0};

  // One emptied block, handed from the takers back to the adder.
  std::atomic<block*> spare_{nullptr};
};

}  // namespace vurov
