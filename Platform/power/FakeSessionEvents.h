/*
 * Keeps the loop and handlers of the last start(), and hands each event a test raises to that
 * loop, so handlers run there and not inside the raising call. Events raised before start() or
 * after stop() are dropped.
 */
#pragma once
// SessionEvents for tests: the test raises the events; they run on the loop given to start().

#include "Platform/power/SessionEvents.h"

namespace power {

class FakeSessionEvents : public SessionEvents {
 public:
  bool start(runloop::RunLoop& loop, Handlers handlers) override {
    loop_ = &loop;
    handlers_ = std::move(handlers);
    return true;
  }
  void stop() override {
    handlers_ = {};
    ++stops_;
  }

  bool started() const { return static_cast<bool>(handlers_.sessionActiveChanged); }
  int stops() const { return stops_; }
  void sessionActive(bool active) { post([=, this] { handlers_.sessionActiveChanged(active); }); }
  void sessionLocked(bool locked) {
    post([=, this] {
      // post() vouches only for sessionActiveChanged, so a test that leaves the lock handler empty
      // gets no call here.
      if (handlers_.sessionLockedChanged) handlers_.sessionLockedChanged(locked);
    });
  }
  void prepareForSleep(bool start) { post([=, this] { handlers_.prepareForSleep(start); }); }
  void prepareForShutdown(bool start) { post([=, this] { handlers_.prepareForShutdown(start); }); }

 private:
  void post(std::function<void()> call) {
    if (loop_ && handlers_.sessionActiveChanged) loop_->perform(std::move(call));
  }
  runloop::RunLoop* loop_ = nullptr;
  Handlers handlers_;
  int stops_ = 0;
};

}  // namespace power
