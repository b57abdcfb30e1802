#pragma once
// A serial queue: one thread running its own loop; blocks run one after another, in the
// order they were queued. The thread starts at the queue's first use (a block queued, its
// loop asked for): a queue nobody gives work costs no thread. Destroying the queue runs
// every block queued before, then joins the thread. Destroyed from one of its own blocks (its
// owner's last reference dropped there), it stops after that block instead: the blocks
// queued behind it are dropped and the thread ends on its own, joined later
// (SelfEndedThreads.h).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/runloop/AsioRunLoop.h"
#include "Platform/runloop/SelfEndedThreads.h"

namespace runloop {

class SerialQueue {
 public:
  // `name` names the thread (the first 15 bytes, as the kernel keeps them).
  explicit SerialQueue(std::string name = "serial-queue");
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(std::function<void()> block);

  // Runs `block` on the queue and waits for it; runs it inline when called on the
  // queue's own thread. An exception from the block passes to the caller.
  void sync(const std::function<void()>& block);

  bool isCurrent() const;

  // The queue's loop, for sources and timers that belong on its thread.
  RunLoop& loop();

  // Whether the thread has started.
  bool started() const;

 private:
  void start();

  std::string name_;
  // Shared with the thread, which may outlive the queue (see above).
  std::shared_ptr<AsioRunLoop> loop_;
  std::once_flag startOnce_;
  std::atomic<bool> started_{false};
  std::thread thread_;
  // Set by the thread as it ends.
  self_ended_threads::Finished finished_ = self_ended_threads::newMark();
};

}  // namespace runloop
