#pragma once
// A run loop for deterministic tests, driven step by step on a FakeClock.
//
// A step (runOnce) runs, in this order: the blocks performed before the step, the timers
// due at the clock's time (earliest first, ties in the order they were added), and the
// callbacks of fd sources that poll(2) reports ready with a zero timeout. Nothing ever
// waits for real time. run() steps until stop() or until nothing is left; when a step
// runs nothing it calls the before-waiting hook, then moves the clock to the next timer,
// or with no timer left waits in poll(2) for an fd source (or a perform from another
// thread). runUntilIdle() calls the hook too each time it finds nothing to run.

#include <memory>

#include "Platform/runloop/FakeClock.h"
#include "Platform/runloop/RunLoop.h"

namespace runloop {

class ManualRunLoop final : public RunLoop {
 public:
  ManualRunLoop();  // with a clock of its own
  explicit ManualRunLoop(FakeClock& clock);
  ~ManualRunLoop() override;
  ManualRunLoop(const ManualRunLoop&) = delete;
  ManualRunLoop& operator=(const ManualRunLoop&) = delete;

  SourceRef addFd(int fd, unsigned events, std::function<void(unsigned revents)> callback) override;
  SourceRef addTimer(Duration delay, std::function<void()> callback,
                     Duration repeat = Duration::zero()) override;
  void perform(std::function<void()> block) override;
  void setBeforeWaiting(std::function<void()> hook) override;
  void run() override;
  void stop() override;
  bool isCurrent() const override;
  TimePoint now() const override;

  FakeClock& clock();

  // One step; returns the number of callbacks and blocks it ran.
  size_t runOnce();
  // Steps until a step runs nothing; returns the total run.
  size_t runUntilIdle();
  // Moves the clock forward by `by`, stopping at each timer's due time on the way so
  // timers fire in order and at their own time; runs until idle at every stop.
  size_t advance(Duration by);

  size_t pendingPerforms() const;
  size_t activeTimers() const;
  size_t activeFdSources() const;

  struct Core;

 private:
  std::unique_ptr<FakeClock> ownClock_;
  std::shared_ptr<Core> core_;
};

}  // namespace runloop
