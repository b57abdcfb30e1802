#pragma once
// The pending jobs of a job queue: a first-in first-out list in which adding and taking
// lock apart (a linked list behind a placeholder node), so the thread that adds a job
// never waits for the workers that take them. Adders are serialised by their caller.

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
  std::size_t size() const { return size_.load(std::memory_order_acquire); }

 private:
  struct node {
    job value;
    std::atomic<node*> next{nullptr};
  };

  std::mutex take_mutex_;
  node* head_;  // the placeholder, guarded by `take_mutex_`
  bool closed_ = false;  // guarded by `take_mutex_`
  node* tail_;  // the last node, guarded by the adders' lock
  std::atomic<std::size_t> size_{0};
};

}  // namespace vurov
