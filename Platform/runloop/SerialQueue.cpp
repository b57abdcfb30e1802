#include "Platform/runloop/SerialQueue.h"

#include <pthread.h>

#include <exception>
#include <future>

namespace runloop {

SerialQueue::SerialQueue(std::string name)
    : loop_(std::make_shared<AsioRunLoop>(AsioRunLoop::WhenIdle::kKeepRunning)) {
  name.resize(std::min<size_t>(name.size(), 15));
  thread_ = std::thread([loop = loop_, name = std::move(name)] {
    pthread_setname_np(pthread_self(), name.c_str());
    loop->run();
  });
}

SerialQueue::~SerialQueue() {
  if (loop_->isCurrent()) {
    loop_->stop();
    thread_.detach();
    return;
  }
  loop_->perform([loop = loop_.get()] { loop->stop(); });
  thread_.join();
}

void SerialQueue::async(std::function<void()> block) { loop_->perform(std::move(block)); }

void SerialQueue::sync(const std::function<void()>& block) {
  if (isCurrent()) {
    block();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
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

RunLoop& SerialQueue::loop() { return *loop_; }

}  // namespace runloop
