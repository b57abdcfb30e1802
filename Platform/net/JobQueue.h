#pragma once
// A first-in first-out job queue with one worker thread (a runloop::SerialQueue). Jobs
// are known by an id until they start, so that one may be cancelled; a running job
// watches the stop flag, which Stop raises, and ends early when it is up.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace runloop {
class SerialQueue;
}

namespace net {

class JobQueue {
 public:
  using Job = std::function<void(const std::atomic<bool>& done)>;

  // `name` names the worker thread.
  explicit JobQueue(std::string name);
  // Stops the queue.
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // Queues `job` behind every job queued before; returns its id. Raises the kit's
  // exception once the queue is stopping.
  std::string EnqueueJob(Job job);
  // Drops a job that has not started; false when there is no such job waiting.
  bool CancelJob(const std::string& id);
  size_t GetPendingJobCount() const;
  // Waits until every job queued so far has run; returns at once once the queue is
  // stopping.
  void Flush();

  // Raises the stop flag, drops the waiting jobs and waits for the running one (unless
  // called from it). Later calls do nothing.
  void Stop();
  bool IsStopping() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<runloop::SerialQueue> worker_;
};

}  // namespace net
