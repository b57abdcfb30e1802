/*
 * Runs blocks on one thread that dispatches an AsioRunLoop. Whatever needs that thread calls
 * start() first, which creates it once. The destructor ends the loop differently on the queue's
 * thread than on another.
 */
#include "Platform/runloop/SerialQueue.h"

#include <pthread.h>

#include <exception>
#include <future>

namespace runloop {

SerialQueue::SerialQueue(std::string name)
    : name_(std::move(name)), loop_(std::make_shared<AsioRunLoop>(AsioRunLoop::WhenIdle::kKeepRunning)) {
  // pthread_setname_np() refuses a longer name outright.
  name_.resize(std::min<size_t>(name_.size(), 15));
}

void SerialQueue::start() {
  std::call_once(startOnce_, [this] {
    // Captures copies, not `this`, which may be gone before the thread ends.
    thread_ = std::thread([loop = loop_, name = name_, finished = finished_] {
      pthread_setname_np(pthread_self(), name.c_str());
      loop->run();
      self_ended_threads::finish(finished);
    });
    started_.store(true, std::memory_order_release);
  });
}

bool SerialQueue::started() const { return started_.load(std::memory_order_acquire); }

SerialQueue::~SerialQueue() {
  if (!started()) return;  // never used: nothing was queued
  if (loop_->isCurrent()) {
    loop_->stop();
    // A thread cannot join itself.
    self_ended_threads::adopt(std::move(thread_), finished_);
    return;
  }
  // Queued last, so the blocks already waiting run before the stop.
  loop_->perform([loop = loop_.get()] { loop->stop(); });
  thread_.join();
}

void SerialQueue::async(std::function<void()> block) {
  start();
  loop_->perform(std::move(block));
}

void SerialQueue::sync(const std::function<void()>& block) {
  // Waiting here for a block queued on this same thread would deadlock.
  if (isCurrent()) {
    block();
    return;
  }
  start();
  std::promise<void> done;
  auto finished = done.get_future();
  // References suffice: get() below holds this frame until the result is set.
  loop_->perform([&block, &done] {
    try {
      block();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  finished.get();
}

bool SerialQueue::isCurrent() const { return loop_->isCurrent(); }

RunLoop& SerialQueue::loop() {
  start();
  return *loop_;
}

}  // namespace runloop
