#pragma once
// What a test's fake link delivers, in order and on a thread of its own as the HID back
// end's read thread would: each report written to the link (for the fake to answer) and
// each report the fake's device sends by itself. The fake may end on this thread (a
// delivery let go of its last reference): the thread then ends alone.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov::testing {

class ReportDeliveryThread {
 public:
  struct Item {
    bool written;  // written to the link; else sent by the device itself
    std::vector<Byte> report;
  };
  using Handler = std::function<void(Item)>;

  explicit ReportDeliveryThread(Handler handler) : core_(std::make_shared<Core>()) {
    core_->handler = std::move(handler);
    core_->thread = std::thread([core = core_] { run(core); });
  }
  ~ReportDeliveryThread() {
    {
      std::lock_guard lock(core_->mutex);
      core_->stop = true;
    }
    core_->changed.notify_all();
    if (core_->thread.get_id() == std::this_thread::get_id())
      core_->thread.detach();
    else
      core_->thread.join();
  }

  void post(Item item) {
    {
      std::lock_guard lock(core_->mutex);
      core_->queue.push_back(std::move(item));
    }
    core_->changed.notify_all();
  }
  // Nothing queued and nothing being delivered.
  bool idle() {
    std::lock_guard lock(core_->mutex);
    return core_->queue.empty() && !core_->busy;
  }

 private:
  struct Core {
    Handler handler;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> queue;
    bool busy = false;
    bool stop = false;
    std::thread thread;
  };

  static void run(const std::shared_ptr<Core>& core) {
    std::unique_lock lock(core->mutex);
    while (true) {
      core->changed.wait(lock, [&] { return core->stop || !core->queue.empty(); });
      if (core->stop) return;
      Item item = std::move(core->queue.front());
      core->queue.pop_front();
      core->busy = true;
      lock.unlock();
      core->handler(std::move(item));
      lock.lock();
      core->busy = false;
    }
  }

  std::shared_ptr<Core> core_;
};

}  // namespace vurov::testing
