#pragma once
// The run loop of library threads and tools, on a Boost.Asio io_context.
//
// Any thread may add sources, perform blocks, cancel and stop; the thread inside run()
// dispatches. Sources hold no file descriptor of their own: an fd source never closes
// the descriptor it watches. Destroying the loop detaches every source still registered
// (their callbacks are dropped without running); it must not happen while run() is active.

#include <memory>

#include "Platform/runloop/RunLoop.h"

namespace runloop {

class AsioRunLoop final : public RunLoop {
 public:
  enum class WhenIdle { kReturn, kKeepRunning };

  // With WhenIdle::kKeepRunning, run() waits for new work instead of returning when no
  // source is left (a queue's thread); it then returns only on stop().
  explicit AsioRunLoop(WhenIdle whenIdle = WhenIdle::kReturn);
  ~AsioRunLoop() override;
  AsioRunLoop(const AsioRunLoop&) = delete;
  AsioRunLoop& operator=(const AsioRunLoop&) = delete;

  SourceRef addFd(int fd, unsigned events, std::function<void(unsigned revents)> callback) override;
  SourceRef addTimer(Duration delay, std::function<void()> callback,
                     Duration repeat = Duration::zero()) override;
  void perform(std::function<void()> block) override;
  void setBeforeWaiting(std::function<void()> hook) override;
  void run() override;
  void stop() override;
  bool isCurrent() const override;
  TimePoint now() const override;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace runloop
