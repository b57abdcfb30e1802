#include "Platform/net/JobQueue.h"

#include <future>
#include <mutex>
#include <unordered_map>

#include "Platform/net/Exception.h"
#include "Platform/net/Guid.h"
#include "Platform/runloop/SerialQueue.h"

namespace net {

// Shared with the worker's blocks, which may run after the queue object is gone (a job
// that drops the last reference to the queue's owner).
struct JobQueue::State {
  std::string name;
  mutable std::mutex mutex;
  std::unordered_map<std::string, Job> pending;
  std::atomic<bool> stopping{false};
};

JobQueue::JobQueue(std::string name)
    : state_(std::make_shared<State>()), worker_(std::make_unique<runloop::SerialQueue>(name)) {
  state_->name = std::move(name);
}

JobQueue::~JobQueue() { Stop(); }

std::string JobQueue::EnqueueJob(Job job) {
  std::string id = Guid::FromRandom().ToHexString();
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) NET_THROW("Job queue %s is stopped.", state_->name.c_str());
    state_->pending.emplace(id, std::move(job));
    // Under the lock, so that a Stop on another thread cannot take the worker meanwhile.
    worker_->async([state = state_, id] {
    Job job;
    {
      std::lock_guard lock(state->mutex);
      auto found = state->pending.find(id);
      if (found == state->pending.end()) return;  // cancelled
      job = std::move(found->second);
      state->pending.erase(found);
    }
    job(state->stopping);
    });
  }
  return id;
}

bool JobQueue::CancelJob(const std::string& id) {
  std::lock_guard lock(state_->mutex);
  return state_->pending.erase(id) != 0;
}

size_t JobQueue::GetPendingJobCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending.size();
}

void JobQueue::Stop() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping.exchange(true)) return;
    state_->pending.clear();
  }
  // Runs what is left of the worker's blocks (they find nothing) and joins it; from the
  // worker itself, the thread ends after the running job.
  worker_.reset();
}

bool JobQueue::IsStopping() const { return state_->stopping; }

void JobQueue::Flush() {
  auto ran = std::make_shared<std::promise<void>>();
  auto done = ran->get_future();
  try {
    EnqueueJob([ran](const std::atomic<bool>&) { ran->set_value(); });
  } catch (const Exception&) {
    return;
  }
  // A stop drops the job unrun: its promise goes unset, and the wait ends with it.
  done.wait();
}

}  // namespace net
