#pragma once
// The run loop every thread of the suite uses: file-descriptor sources, timers on a
// monotonic clock, blocks performed from any thread, and a sticky stop.
//
// Implementations: AsioRunLoop (Boost.Asio io_context, library threads and tools),
// ManualRunLoop (tests: driven step by step on a FakeClock), and later a Qt loop on the
// main thread of processes that show windows.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace runloop {

using Clock = std::chrono::steady_clock;
using Duration = Clock::duration;
using TimePoint = Clock::time_point;

// Readiness of a file descriptor, as a bit set.
enum FdEvents : unsigned {
  kReadable = 1u << 0,
  kWritable = 1u << 1,
  kHangup = 1u << 2,  // peer closed or error condition reported by the kernel
};

// A source registered on a loop. Cancelling is idempotent, may happen from inside the
// source's own callback and from any thread; a cancelled source never fires again once
// cancel() has returned on the loop's own thread.
//
// The loop keeps a source until it is cancelled (or, for a one-shot timer, until it has
// fired): dropping the SourceRef does not remove it. Cancel an fd source before closing
// its descriptor. A one-shot timer is no longer active() while its callback runs.
class Source {
 public:
  virtual ~Source() = default;
  virtual void cancel() = 0;
  virtual bool active() const = 0;
};
using SourceRef = std::shared_ptr<Source>;

class RunLoop {
 public:
  virtual ~RunLoop() = default;

  // Watches fd for the given events (level-triggered: the callback runs again while
  // the condition holds). The loop does not own or close fd.
  virtual SourceRef addFd(int fd, unsigned events, std::function<void(unsigned revents)> callback) = 0;

  // One-shot timer after `delay`; with `repeat` > 0 it fires again every `repeat`.
  virtual SourceRef addTimer(Duration delay, std::function<void()> callback,
                             Duration repeat = Duration::zero()) = 0;

  // Runs `block` on the loop's thread, in the order of the calls. Safe from any thread;
  // wakes the loop. A pending perform keeps run() from returning for lack of work.
  virtual void perform(std::function<void()> block) = 0;

  // Called each time the loop is about to wait for events.
  virtual void setBeforeWaiting(std::function<void()> hook) = 0;

  // Dispatches until stop() or until no source, timer or perform is left.
  // A stop() that came before run() makes run() return at once (sticky stop);
  // run() clears the stop on return, so a later run() dispatches again.
  virtual void run() = 0;
  virtual void stop() = 0;

  // True when called from the thread currently inside run().
  virtual bool isCurrent() const = 0;

  // The loop's clock (a FakeClock's time for a ManualRunLoop).
  virtual TimePoint now() const = 0;

  // The loop running on the calling thread, or nullptr.
  static RunLoop* current();
  // The process's main loop (set by the program at start-up with setMain()).
  static RunLoop* main();
  static void setMain(RunLoop* loop);

 protected:
  // Implementations mark the calling thread while inside run().
  class CurrentScope {
   public:
    explicit CurrentScope(RunLoop* loop);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    RunLoop* previous_;
  };
};

}  // namespace runloop
