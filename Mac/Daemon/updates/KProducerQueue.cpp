#include "Mac/Daemon/updates/KProducerQueue.h"

namespace Corvane::KDeviceMgr {

KProducerQueue::KProducerQueue() : worker_([this] { event_thread(); }) {}

KProducerQueue::~KProducerQueue() { stop(); }

void KProducerQueue::enqueue_event(std::function<void()> item) {
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  wake_.notify_all();
}

void KProducerQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    try {
      worker_.join();
    } catch (const std::system_error&) {
      // The thread is left as it is.
    }
  }
}

void KProducerQueue::event_thread() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (items_.empty()) {
      wake_.wait(lock);
      continue;
    }
    std::function<void()> item = items_.front();
    lock.unlock();
    if (stopped_) return;
    item();
    lock.lock();
    items_.pop_front();
  }
}

}  // namespace Corvane::KDeviceMgr
