#pragma once
// The I/O loop of a host as its managers hold it: every call goes to the serial queue's
// loop, whose thread starts at the first source, timer or block (a socket opened, an alarm
// armed). Asking whether it is current, or its time, starts nothing: a host whose layer
// never opens a socket costs no thread.

#include "Platform/runloop/RunLoop.h"
#include "Platform/runloop/SerialQueue.h"

namespace corvane::orsolo {

class OnDemandLoop final : public runloop::RunLoop {
 public:
  explicit OnDemandLoop(runloop::SerialQueue& queue) : queue_(queue) {}

  runloop::SourceRef addFd(int fd, unsigned events, std::function<void(unsigned revents)> callback) override {
    return queue_.loop().addFd(fd, events, std::move(callback));
  }
  runloop::SourceRef addTimer(runloop::Duration delay, std::function<void()> callback,
                              runloop::Duration repeat = runloop::Duration::zero()) override {
    return queue_.loop().addTimer(delay, std::move(callback), repeat);
  }
  void perform(std::function<void()> block) override { queue_.loop().perform(std::move(block)); }
  void setBeforeWaiting(std::function<void()> hook) override { queue_.loop().setBeforeWaiting(std::move(hook)); }
  void run() override { queue_.loop().run(); }
  void stop() override {
    if (queue_.started()) queue_.loop().stop();
  }
  bool isCurrent() const override { return queue_.started() && queue_.isCurrent(); }
  runloop::TimePoint now() const override { return runloop::Clock::now(); }

 private:
  runloop::SerialQueue& queue_;
};

}  // namespace corvane::orsolo
