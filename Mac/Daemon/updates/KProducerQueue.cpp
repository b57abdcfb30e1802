#include "Mac/Daemon/updates/KProducerQueue.h"

#include <system_error>

namespace Corvane::KDeviceMgr {

KProducerQueue::KProducerQueue() = default;

KProducerQueue::~KProducerQueue() { stop(); }

void KProducerQueue::enqueue_event(std::function<void()> item) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    items_.push_back(std::move(item));
    if (!worker_.joinable()) {
      try {
        worker_ = std::thread([this] { event_thread(); });
      } catch (const std::system_error&) {
        // Kept for the next item's try.
      }
    }
  }
  wake_.notify_all();
}

bool KProducerQueue::started() {
  std::lock_guard lock(mutex_);
  return worker_.joinable();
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
