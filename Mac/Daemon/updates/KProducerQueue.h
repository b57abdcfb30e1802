#pragma once
// A worker thread that runs the items given to it one at a time, in order, outside its
// lock; it starts with the first item, so a subscriber never told anything costs no
// thread. Stopping lets a running item finish and drops the ones not started.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Corvane::KDeviceMgr {

class KProducerQueue {
 public:
  KProducerQueue();
  ~KProducerQueue();
  KProducerQueue(const KProducerQueue&) = delete;
  KProducerQueue& operator=(const KProducerQueue&) = delete;

  // Starts the worker at the first item; one the system cannot start is tried again at
  // the next item, the items kept meanwhile. Nothing is queued once stopped.
  void enqueue_event(std::function<void()> item);
  // Whether the worker runs (or ran).
  bool started();
  // Ends the worker and waits for it; a second call does nothing.
  void stop();

 private:
  void event_thread();

  std::deque<std::function<void()>> items_;
  std::atomic<bool> stopped_{false};
  std::condition_variable wake_;
  std::mutex mutex_;
  std::thread worker_;
};

}  // namespace Corvane::KDeviceMgr
