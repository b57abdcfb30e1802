#pragma once
// A small run loop for tests of code that watches descriptors: poll(2) over the
// registered fds, performs in order, driven by runUntil().

#include <poll.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/runloop/RunLoop.h"
#include "testing/Patience.h"

namespace corv::testing {

class PollRunLoop : public runloop::RunLoop {
 public:
  runloop::SourceRef addFd(int fd, unsigned events, std::function<void(unsigned)> callback) override {
    auto source = std::make_shared<FdSource>();
    source->fd = fd;
    source->events = events;
    source->callback = std::move(callback);
    sources_.push_back(source);
    return source;
  }
  runloop::SourceRef addTimer(runloop::Duration, std::function<void()>, runloop::Duration) override { return nullptr; }
  void perform(std::function<void()> block) override { performs_.push_back(std::move(block)); }
  void setBeforeWaiting(std::function<void()>) override {}
  void run() override {}
  void stop() override {}
  bool isCurrent() const override { return true; }
  runloop::TimePoint now() const override { return runloop::Clock::now(); }

  // Dispatches until done() or the time-out; true when done() became true.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = corv::testing::patience()) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      while (!performs_.empty()) {
        auto block = std::move(performs_.front());
        performs_.pop_front();
        block();
      }
      std::vector<std::shared_ptr<FdSource>> active;
      std::vector<pollfd> fds;
      for (auto& s : sources_)
        if (s->active()) {
          active.push_back(s);
          fds.push_back(pollfd{s->fd, static_cast<short>((s->events & runloop::kReadable) ? POLLIN : 0), 0});
        }
      if (!fds.empty() && poll(fds.data(), fds.size(), 20) > 0) {
        for (std::size_t i = 0; i < fds.size(); ++i)
          if (fds[i].revents && active[i]->active()) active[i]->callback(runloop::kReadable);
      }
    }
    return true;
  }

 private:
  struct FdSource : runloop::Source {
    int fd = -1;
    unsigned events = 0;
    bool cancelled = false;
    std::function<void(unsigned)> callback;
    void cancel() override { cancelled = true; }
    bool active() const override { return !cancelled; }
  };
  std::vector<std::shared_ptr<FdSource>> sources_;
  std::deque<std::function<void()>> performs_;
};

}  // namespace corv::testing
