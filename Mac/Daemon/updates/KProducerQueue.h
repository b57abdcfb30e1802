#pragma once
// A worker thread that runs the items given to it one at a time, in order, outside its
// lock. Stopping lets a running item finish and drops the ones not started.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Corvane::KDeviceMgr {

class KProducerQueue {
 public:
  // Starts the worker (std::system_error when the system cannot).
  KProducerQueue();
  ~KProducerQueue();
  KProducerQueue(const KProducerQueue&) = delete;
  KProducerQueue& operator=(const KProducerQueue&) = delete;

  void enqueue_event(std::function<void()> item);
  // Ends the worker and waits for it; a second call does nothing.
  void stop();

 private:
  void event_thread();

  std::deque<std::function<void()>> items_;
  std::atomic<bool> stopped_{false};
  std::condition_variable wake_;
  std::mutex mutex_;
  // Last: the worker starts once everything it uses is there.
  std::thread worker_;
};

}  // namespace Corvane::KDeviceMgr
